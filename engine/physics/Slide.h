#pragma once
// Collide-and-slide on shapes alone: the part of a controller's or a body's move that needs
// nothing but the shapes it may meet. The world gathers those; tests hand in their own.
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Geometry.h"

namespace engine::physics {

struct SlideObstacle {
    const WorldShape* shape;
    bool body;  // belongs to a rigidbody or a controller: pushed out of before still colliders
};

struct SlideContact {
    int obstacle;  // index in the obstacle list
    Vec3 point;
    Vec3 normal;  // out of the obstacle
    Vec3 moveDirection;
    float moveLength;  // how far the mover still wanted to go
};

// Sweeps MOVERS (the solid shapes of one body, moved together; moved in place) by MOTION against
// OBSTACLES, given in world order (ties go to the earlier one), keeping SKIN from every surface.
// The move slides along what it meets up to three times, then whatever still overlaps is pushed
// out. Returns the distance actually moved; FLAGS, CONTACTS and VELOCITY are filled when given
// (VELOCITY loses what pushes into the surfaces met).
Vec3 SlideAgainst(std::vector<WorldShape>& movers, const std::vector<SlideObstacle>& obstacles,
                  const Vec3& motion, float skin, CollisionFlags* flags, std::vector<SlideContact>* contacts,
                  Vec3* velocity);

}  // namespace engine::physics

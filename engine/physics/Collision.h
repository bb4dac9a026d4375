#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Node;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0, 0, 0};   // on the surface of the other collider
    Vec3 normal{0, 1, 0};  // out of the other collider, toward the receiving one
    float separation = 0;  // negative when the two overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What OnCollisionEnter receives: the collider that was touched, seen from the receiver.
struct Collision {
    Ref<Collider> collider;          // the other collider
    Ref<Rigidbody> rigidbody;        // the other collider's rigidbody, if any
    Vec3 relativeVelocity{0, 0, 0};  // the receiver's velocity minus the other's, units per second
    std::vector<ContactPoint> contacts;

    Node* node() const;  // the other collider's node, or nullptr once it is gone
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine

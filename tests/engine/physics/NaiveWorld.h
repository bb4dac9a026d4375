#pragma once
// A collision world with no broadphase, no caches and no still grid: every step and every query
// looks at every collider, computed afresh from the scene. It keeps only what the rules themselves
// need between steps (each collider's shape, layer, kind and body at the last step, and the pairs
// touching then), so it says what the real world must report, and the differential test compares
// the two event by event and hit by hit.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Node.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Physics.h"

namespace engine::testing {

// How two colliders met in a step: the one that swept (from where to where) and the other.
struct Meeting {
    physics::WorldShape selfStep, selfLive, otherStep, otherLive;
    float extra;
    // The contact of the meeting (normal out of the other toward the sweeper), if they met.
    bool Contact(physics::Contact& contact) const;
};

// One enter as a receiving component hears it.
struct HeardEnter {
    const Node* receiver;
    const Collider* other;
    bool trigger;
    Vec3 normal{0}, point{0}, relativeVelocity{0};  // collisions only
    // Expected enters only: the meeting behind the contact, and the sign that turns its normal
    // toward the receiver.
    std::shared_ptr<const Meeting> meeting;
    float sign = 1;
};

class NaiveWorld {
public:
    // Looks at the scene after anything that may enable or disable colliders: those that entered
    // the world since the last look get their place in the world's order, in the order the scene
    // enabled them.
    void Observe();
    // Right before the real world steps: where new colliders start their first sweep.
    void BeginStep();
    // Right after the real world stepped by DT: what every receiver should have heard, in order.
    std::vector<HeardEnter> FinishStep(float dt);

    struct Hit {
        const Collider* collider;
        float distance;
        Vec3 point, normal;
    };
    // Every collider the ray meets within MAXDISTANCE on LAYERMASK, nearest first (ties in world order).
    std::vector<Hit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                bool hitTriggers) const;
    // Colliders that overlap the sphere, in world order, each with its separation from it.
    std::vector<std::pair<const Collider*, float>> OverlapSphere(const Vec3& center, float radius,
                                                                 int layerMask, bool hitTriggers) const;
    // Where a controller's Move of MOTION should take it (the displacement), against every solid.
    Vec3 ControllerMove(const CharacterController& cc, const Vec3& motion) const;

    // The position of C in the world's order (its serial), or 0 when it is not in the world.
    uint32_t SerialOf(const Collider* c) const;
    static int BodyOf(const Collider& c);

private:
    struct Known {
        Collider* collider;
        uint32_t serial;
        bool stepped = false;
        physics::WorldShape stepShape;
        int stepLayer = -1;
        bool stepTrigger = false;
        int stepBody = 0;
    };
    struct Touch {
        physics::Contact contact;  // seen from the lower serial
        Vec3 relativeVelocity;
        bool trigger;
    };
    void Collect(Node& node, std::vector<Collider*>& out) const;
    bool LayersMeet(int a, int b) const { return !Physics::GetIgnoreLayerCollision(a, b); }

    std::vector<Known> known;  // in world order
    uint32_t nextSerial = 1;
    std::map<std::pair<uint32_t, uint32_t>, Touch> touching;
    std::vector<bool> stepMatrix;  // the layer matrix at the last step
};

}  // namespace engine::testing

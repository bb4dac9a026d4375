#pragma once
// The collision world behind Physics, the colliders and the bodies. Not for game code.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/physics/BroadphaseGrid.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MovingList.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    void EnsureInstalled();
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    // Rigidbodies or controllers came or went: colliders look up their body again.
    void BodiesChanged() { ++bodyEpoch; }

    void Step(float dt);

    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, int layerMask, bool hitTriggers,
                 RaycastHit& hit, std::vector<RaycastHit>* all);
    void OverlapSphere(const Vec3& center, float radius, int layerMask, bool hitTriggers,
                       std::vector<Collider*>& out);

    // Sweeps the solid colliders of a body by MOTION, sliding up to three times and ending outside
    // every solid. Returns the distance actually moved.
    Vec3 SlideMove(Collider* const* movers, int moverCount, Node* bodyNode, const Vec3& motion, float skin,
                   CollisionFlags* flags, std::vector<ControllerColliderHit>* hits, Vec3* velocity);

    bool LayersCollide(int a, int b) const { return (ignoreMatrix[a & 31] & (1u << (b & 31))) == 0; }
    void SetIgnore(int a, int b, bool ignore);

    // Brings a collider's shape up to its node's current pose.
    void Sync(Collider& c) {
        const bool sameShape = c.hasShape && c.center == c.cachedCenter && c.ShapeParams() == c.cachedParams;
        if (sameShape && c.node().transformVersion() == c.cachedVersion) return;
        Resync(c, sameShape);
    }

private:
    struct Pair {
        uint64_t key;  // lower serial in the high half
        int a, b;      // slots, a has the lower serial
        bool trigger;
        bool touchingAtEnd;        // still touching where the step left them
        physics::Contact contact;  // seen from a: normal out of b toward a
        Vec3 relativeVelocity;
    };
    struct PendingEvent {
        Ref<Collider> a, b;
        bool trigger;
        physics::Contact contact;
        Vec3 relativeVelocity;
    };

    struct Delivery {
        std::vector<PendingEvent> batch;
        std::vector<Ref<Component>> receivers;
        Collision collision;
    };

    PhysicsWorld();
    // A watched node (one with settled colliders) moved, turned or changed layer.
    void NodeChanged(Node& node);
    void Compact();
    void RefreshBody(Collider& c) {
        if (c.bodyEpoch != bodyEpoch || c.cachedParent != c.node().parent()) LookUpBody(c);
    }
    void LookUpBody(Collider& c);
    // SAMESHAPE: the local shape values are as cached, so only the pose may have changed.
    void Resync(Collider& c, bool sameShape);
    static bool Moved(const Collider& c) {
        // Same version, same shape; a new version may still have come back to the same place.
        return !c.stepped || (c.shapeVersion != c.stepShapeVersion && !(c.liveShape == c.stepShape));
    }
    // Gathers each slot's pair-search facts and rebuilds the moving list (and the still grid when
    // due). FORSTEP: the step's own pass, which also brings every collider up to date and finds
    // what moved; otherwise a look at where things stand before the rigidbodies move.
    void BuildGrids(bool forStep);
    // Steps in a row C has not moved, up to the last one.
    int StillSteps(const Collider& c) const { return static_cast<int>(stepCount - c.lastMoveStep - 1); }
    template <class F>
    void QueryGrids(const physics::Aabb2& area, uint32_t mask, F&& visit) const {
        stillGrid.Query(area, mask, visit);
        moving.Query(area, mask, visit);
    }
    void CollectObstacles(const physics::Aabb2& area, Node* bodyNode, int layer, Collider* const* movers,
                          int moverCount);
    void MoveRigidbodies(float dt);
    void FindPairs(float dt);
    const Pair* TouchingBefore(uint64_t key) const;
    void TestPair(size_t self, size_t other, float invDt);
    void Deliver(Delivery& d);
    Rigidbody* BodyOf(Collider& c);
    void Receivers(Collider& c, std::vector<Ref<Component>>& out);

    std::vector<Collider*> colliders;  // by slot; nullptr where one left
    std::vector<Collider*> pending;    // entered since the grid was built
    std::vector<Rigidbody*> bodies;
    uint32_t nextSerial = 1;
    uint32_t bodyEpoch = 1;
    uint32_t queryStamp = 0;
    bool holes = false;

    std::vector<Pair> pairs;  // touching at the last step, sorted by key
    std::vector<Pair> current;
    std::vector<PendingEvent> events;
    std::vector<std::unique_ptr<Delivery>> spareDeliveries;
    std::vector<int> slotRemap;
    std::vector<Collider*> obstacles;
    std::vector<physics::WorldShape> moverShapes;
    // What the pair search needs of each slot, gathered once per step so that candidates are
    // rejected without touching the colliders themselves.
    struct SlotInfo {
        physics::Aabb2 bounds;  // swept over this step
        Node* bodyNode;
        uint32_t layerBit;
        int layer;
        bool live, moved, trigger;
        bool still;  // in the still grid
    };
    std::vector<SlotInfo> slotInfo;
    std::vector<uint32_t> slotStamp;
    std::vector<physics::BroadphaseGrid::Item> gridItems;
    std::vector<int> movedSlots;  // what moved in this step
    uint32_t stepCount = 0;

    // Colliders that have not moved for a while sit in the still grid, rebuilt only when enough of
    // them came or went; the moving list is rebuilt every step and holds everything else.
    physics::BroadphaseGrid stillGrid;
    physics::MovingList moving;
    bool stillGridStale = true;  // slots were renumbered: the still grid must be rebuilt
    int stillGridAge = 0;        // steps since the still grid was built
    int stillGridLeft = 0;       // members that moved away since then
    uint32_t ignoreMatrix[32] = {};

    std::weak_ptr<int> hookToken;  // expires when World::Reset drops our frame hook
};

}  // namespace engine

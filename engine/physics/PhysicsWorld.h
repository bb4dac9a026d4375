#pragma once
// The collision world behind Physics, the colliders and the bodies. Not for game code; its design,
// the invariants Validate checks and the order of events are in docs/physics.md.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/physics/BroadphaseGrid.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderProxy.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MovingList.h"
#include "engine/physics/NodeIndex.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Slide.h"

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
    // Sweeps the controller by MOTION, sliding up to three times and ending outside every solid.
    // Returns the distance it may move; the caller moves the node.
    Vec3 MoveController(CharacterController& cc, const Vec3& motion, CollisionFlags& flags,
                        std::vector<ControllerColliderHit>& hits);
    // The world's shape for C (in the world) at its node's current pose.
    physics::WorldShape ShapeOf(const Collider& c);

    bool LayersCollide(int a, int b) const { return (ignoreMatrix[a & 31] & (1u << (b & 31))) == 0; }
    void SetIgnore(int a, int b, bool ignore);

    // Every invariant of docs/physics.md, checked: an empty string when all hold, else one line per
    // break. Cheap enough for tests to call after every step.
    std::string Validate() const;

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
    // What the pair search needs of each slot, gathered once per step so that candidates are
    // rejected without touching the proxies. A settled slot's facts stand from the step that last
    // looked at it.
    struct SlotInfo {
        physics::Aabb2 bounds;  // swept over this step
        int bodyId;
        uint32_t layerBit;
        int layer;
        bool live, moved, trigger;
        bool still;  // in the still grid
    };

    PhysicsWorld();
    // The change hook: NODE moved, turned, changed parent or changed layer.
    void NodeChanged(Node& node);
    // SLOT's collider (now on LAYER) changed: the next step must look at it, and the next query
    // that can see it must find it where it is now.
    void Touch(int slot, int layer);
    // Brings the grids up to date for the colliders touched since on the layers of MASK: every
    // query starts with this, for the layers it asks for.
    void Flush(uint32_t mask);
    void ClearQueues();
    void Compact();
    void RebuildNodeIndex();

    // Brings a proxy's shape up to its node's current pose and its collider's shape values.
    void Sync(int slot) {
        physics::ColliderProxy& p = proxies[static_cast<size_t>(slot)];
        const Collider& c = *p.collider;
        const bool sameShape = p.hasShape && c.center == p.center && c.ShapeParams() == p.params;
        if (sameShape && c.node().transformVersion() == p.poseVersion) return;
        Resync(slot, sameShape);
    }
    // SAMESHAPE: the shape values are as cached, so only the pose may have changed.
    void Resync(int slot, bool sameShape);
    // Brings P's body up to date: looked up again when bodies came or went or its node's
    // ancestors changed.
    void RefreshBody(physics::ColliderProxy& p) {
        const Node& n = p.collider->node();
        // Most colliders sit on a root node or just below one.
        const uint64_t chain = n.parent() ? ChainKey(n) : 0;
        if (p.bodyEpoch != bodyEpoch || p.chain != chain) LookUpBody(p, chain);
    }
    void LookUpBody(physics::ColliderProxy& p, uint64_t chain);
    // Names the chain of a node's ancestors: equal keys, the same parents all the way up (instance
    // ids are never reused).
    static uint64_t ChainKey(const Node& node);
    static bool Moved(const physics::ColliderProxy& p) {
        // Same version, same shape; a new version may still have come back to the same place.
        return !p.stepped || (p.shapeVersion != p.stepShapeVersion && !(p.liveShape == p.stepShape));
    }
    // Gathers each slot's pair-search facts, finds what moved, and rebuilds the moving list (and
    // the still grid when due).
    void BuildGrids();
    // Steps in a row P has not moved, up to the last one.
    int StillSteps(const physics::ColliderProxy& p) const {
        return static_cast<int>(stepCount - p.lastMoveStep - 1);
    }
    template <class F>
    void QueryGrids(const physics::Aabb2& area, uint32_t mask, F&& visit) const {
        stillGrid.Query(area, mask, visit);
        moving.Query(area, mask, visit);
    }
    void CollectObstacles(const physics::Aabb2& area, int bodyId, int layer, const int* movers,
                          int moverCount);
    // Sweeps the solid colliders of a body (slots MOVERS) by MOTION; see physics::SlideAgainst.
    Vec3 SlideMove(const int* movers, int moverCount, int bodyId, const Vec3& motion, float skin,
                   CollisionFlags* flags, std::vector<ControllerColliderHit>* hits, Vec3* velocity);
    void MoveRigidbodies(float dt);
    void FindPairs(float dt);
    const Pair* TouchingBefore(uint64_t key) const;
    void TestPair(size_t self, size_t other, float invDt);
    void Deliver(Delivery& d);
    void Receivers(Collider& c, std::vector<Ref<Component>>& out);

    std::vector<physics::ColliderProxy> proxies;  // by slot; slots are in serial order
    std::vector<uint32_t> stamps;                 // by slot: the last search that looked at it
    std::array<std::vector<int>, 32> queues;      // by layer, slots touched since the grids last saw them
    uint32_t queuedLayers = 0;                    // layers whose queues are not empty
    std::vector<int> fresh;                       // slots that entered since the last step
    physics::NodeIndex nodeIndex;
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
    std::vector<int> obstacles;  // slots, for one slide
    std::vector<physics::WorldShape> moverShapes;
    std::vector<physics::SlideObstacle> slideObstacles;
    std::vector<physics::SlideContact> slideContacts;
    std::vector<int> bodyMoverStart, bodyMovers;  // per moving rigidbody, the slots of its solids
    std::vector<int> bodyFill;
    std::vector<Vec3> bodyMotions;
    std::vector<SlotInfo> slotInfo;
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
    uint32_t stepIgnoreMatrix[32] = {};  // as the last step had it: a change counts as a move of all

    std::weak_ptr<int> hookToken;  // expires when World::Reset drops our frame hook
};

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Slide.h"

namespace engine {
namespace {
using physics::Aabb2;
using physics::ColliderProxy;
using physics::Contact;
using physics::WorldShape;

// A collider that has not moved for this many steps moves over to the still grid.
constexpr int kStillAfterSteps = 8;
// The still grid is rebuilt once this many colliders wait to join or have left it, or once some
// do and it is this many steps old.
constexpr int kStillRebuildCount = 8;
constexpr int kStillRebuildAge = 30;

// Rays whose ground track spans at most this many still-grid cells query them all at once.
constexpr int kShortRayCells = 4;

uint64_t PairKey(uint32_t a, uint32_t b) {
    return (static_cast<uint64_t>(a) << 32) | b;
}

const Node& RootOf(const Node& node) {
    const Node* root = &node;
    while (root->parent()) root = root->parent();
    return *root;
}
}  // namespace

uint64_t PhysicsWorld::ChainKey(const Node& node) {
    uint64_t key = 0;
    for (const Node* n = node.parent(); n; n = n->parent())
        key = (key ^ static_cast<uint32_t>(n->GetInstanceID())) * 0x9E3779B97F4A7C15ull + 1;
    return key;
}

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() {
    Node::AddChangeHook([](Node& node) { PhysicsWorld::Get().NodeChanged(node); });
}

void PhysicsWorld::NodeChanged(Node& node) {
    const int layer = node.layer() & 31;
    for (int s = nodeIndex.Find(node.GetInstanceID()); s >= 0; s = proxies[static_cast<size_t>(s)].nextOnNode)
        Touch(s, layer);
}

void PhysicsWorld::Touch(int slot, int layer) {
    ColliderProxy& p = proxies[static_cast<size_t>(slot)];
    p.changed = true;
    // Queued under the layer it has now (a node reports a new layer once it has it): the queries
    // that can see it are the ones that bring it up to date.
    if (p.queued && p.queuedLayer == layer) return;
    p.queued = true;
    p.queuedLayer = static_cast<int8_t>(layer);
    queues[static_cast<size_t>(layer)].push_back(slot);
    queuedLayers |= 1u << layer;
}

void PhysicsWorld::ClearQueues() {
    for (uint32_t todo = queuedLayers; todo; todo &= todo - 1) {
        std::vector<int>& q = queues[static_cast<size_t>(std::countr_zero(todo))];
        for (int slot : q)
            if (static_cast<size_t>(slot) < proxies.size()) proxies[static_cast<size_t>(slot)].queued = false;
        q.clear();
    }
    queuedLayers = 0;
}

void PhysicsWorld::EnsureInstalled() {
    if (!hookToken.expired()) return;
    // A fresh frame loop: nothing touched anything in it yet.
    pairs.clear();
    auto token = std::make_shared<int>(0);
    hookToken = token;
    World::Get().AddHook(World::Phase::Physics, [token] {
        if (Physics::autoSimulation) PhysicsWorld::Get().Step(Time::deltaTime());
    });
}

void PhysicsWorld::Add(Collider& c) {
    EnsureInstalled();
    if (c.slot >= 0) return;
    const int slot = static_cast<int>(proxies.size());
    ColliderProxy& p = proxies.emplace_back();
    p.collider = &c;
    p.serial = nextSerial++;
    p.lastMoveStep = stepCount;
    stamps.push_back(0);
    c.slot = slot;
    // Every collider's node is watched: the world hears of each change instead of looking.
    Node& n = c.node();
    n.Watch();
    const int id = n.GetInstanceID();
    p.nextOnNode = nodeIndex.Find(id);
    nodeIndex.Set(id, slot);
    fresh.push_back(slot);
    Touch(slot, n.layer() & 31);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.slot < 0) return;
    const int slot = c.slot;
    ColliderProxy& p = proxies[static_cast<size_t>(slot)];
    Node& n = c.node();
    n.Unwatch();
    const int id = n.GetInstanceID();
    const int head = nodeIndex.Find(id);
    if (head == slot) {
        nodeIndex.Set(id, p.nextOnNode);
    } else {
        for (int s = head; s >= 0; s = proxies[static_cast<size_t>(s)].nextOnNode)
            if (proxies[static_cast<size_t>(s)].nextOnNode == slot) {
                proxies[static_cast<size_t>(s)].nextOnNode = p.nextOnNode;
                break;
            }
    }
    if (p.inStillGrid) ++stillGridLeft;
    p.collider = nullptr;
    p.inStillGrid = false;
    p.nextOnNode = -1;
    c.slot = -1;
    holes = true;
}

void PhysicsWorld::Add(Rigidbody& rb) {
    EnsureInstalled();
    if (rb.slot >= 0) return;
    rb.slot = static_cast<int>(bodies.size());
    bodies.push_back(&rb);
    BodiesChanged();
}

void PhysicsWorld::Remove(Rigidbody& rb) {
    if (rb.slot < 0) return;
    const size_t i = static_cast<size_t>(rb.slot);
    bodies[i] = bodies.back();
    bodies[i]->slot = rb.slot;
    bodies.pop_back();
    rb.slot = -1;
    BodiesChanged();
}

void PhysicsWorld::SetIgnore(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        ignoreMatrix[a] |= 1u << b;
        ignoreMatrix[b] |= 1u << a;
    } else {
        ignoreMatrix[a] &= ~(1u << b);
        ignoreMatrix[b] &= ~(1u << a);
    }
}

physics::WorldShape PhysicsWorld::ShapeOf(const Collider& c) {
    Sync(c.slot);
    return proxies[static_cast<size_t>(c.slot)].liveShape;
}

void PhysicsWorld::Resync(int slot, bool sameShape) {
    ColliderProxy& p = proxies[static_cast<size_t>(slot)];
    const Collider& c = *p.collider;
    // New shape values are not reported by anyone: the grids must hear of them from here.
    const Node& n = c.node();
    if (!sameShape) Touch(slot, n.layer() & 31);
    const uint32_t version = n.transformVersion();
    auto place = [&p](const Vec3& at) {
        // Only moved: the same outline at a new place.
        WorldShape& s = p.liveShape;
        s.center = {at.x, at.z};
        s.centerY = at.y;
        s.yMin = at.y - s.halfHeight;
        s.yMax = at.y + s.halfHeight;
        s.UpdateBounds();
        ++p.shapeVersion;
    };
    if (sameShape && n.layoutVersion() == p.layout) {
        // While the layout stays, only the root moved and the shape keeps its offset from it.
        place(RootOf(n).localPosition() + p.rootOffset);
        p.poseVersion = version;
        return;
    }
    const Mat4& m = n.localToWorldMatrix();
    auto remember = [&](const Vec3& at) {
        p.rootOffset = at - RootOf(n).localPosition();
        p.layout = n.layoutVersion();
    };
    if (sameShape && Vec3(m[0]) == p.axes[0] && Vec3(m[1]) == p.axes[1] && Vec3(m[2]) == p.axes[2]) {
        const Vec3 at(m * Vec4(c.center, 1));
        place(at);
        remember(at);
        p.poseVersion = version;
        return;
    }
    p.liveShape = c.ComputeShape();
    remember(p.liveShape.Center3());
    ++p.shapeVersion;
    p.hasShape = true;
    p.poseVersion = version;
    p.center = c.center;
    p.params = c.ShapeParams();
    for (int i = 0; i < 3; ++i) p.axes[i] = Vec3(m[i]);
}

void PhysicsWorld::LookUpBody(ColliderProxy& p, uint64_t chain) {
    const Node& n = p.collider->node();
    p.bodyEpoch = bodyEpoch;
    p.chain = chain;
    int id = 0, slot = -1;
    if (const Rigidbody* rb = n.GetComponentInParent<Rigidbody>()) {
        id = rb->node().GetInstanceID();
        slot = rb->slot;
    } else if (const CharacterController* cc = n.GetComponentInParent<CharacterController>()) {
        id = cc->node().GetInstanceID();
    }
    // A new body changes what it may touch: the next step must look at it.
    if (id != p.bodyId) p.changed = true;
    p.bodyId = id;
    p.bodySlot = slot;
}

void PhysicsWorld::Flush(uint32_t mask) {
    for (uint32_t todo = queuedLayers & mask; todo; todo &= todo - 1) {
        const int layer = std::countr_zero(todo);
        const std::vector<int>& q = queues[static_cast<size_t>(layer)];
        // Indexed: should a Sync below ever queue more, they are brought up to date too.
        for (size_t k = 0; k < q.size(); ++k) {
            const int slot = q[k];
            ColliderProxy& p = proxies[static_cast<size_t>(slot)];
            if (!p.queued || p.queuedLayer != layer) continue;  // done, or queued under its new layer
            if (!p.collider) {
                p.queued = false;
                continue;
            }
            Sync(slot);  // may touch it again: still marked queued, it is not queued twice
            p.queued = false;
            const Aabb2& bounds = p.liveShape.bounds;
            const uint32_t bit = 1u << layer;
            // A settled collider found where it settled needs nothing; anything else is told to the
            // moving list, which keeps it findable until the next step.
            if (p.inStillGrid && bounds == p.stillBounds && bit == p.stillLayerBit) continue;
            moving.Refresh(slot, bounds, bit);
        }
        queues[static_cast<size_t>(layer)].clear();
    }
    queuedLayers &= ~mask;
}

void PhysicsWorld::RebuildNodeIndex() {
    nodeIndex.Clear();
    for (size_t i = 0; i < proxies.size(); ++i) {
        ColliderProxy& p = proxies[i];
        const int id = p.collider->node().GetInstanceID();
        p.nextOnNode = nodeIndex.Find(id);
        nodeIndex.Set(id, static_cast<int>(i));
    }
}

void PhysicsWorld::Compact() {
    if (!holes) return;
    // The queues name the old slots; what they held is marked changed, which the step looks at.
    ClearQueues();
    slotRemap.assign(proxies.size(), -1);
    size_t out = 0;
    for (size_t i = 0; i < proxies.size(); ++i) {
        if (!proxies[i].collider) continue;
        slotRemap[i] = static_cast<int>(out);
        proxies[i].collider->slot = static_cast<int>(out);
        if (out != i) proxies[out] = proxies[i];
        ++out;
    }
    proxies.resize(out);
    stamps.assign(out, 0);
    size_t kept = 0;
    for (const Pair& p : pairs) {
        const int a = slotRemap[static_cast<size_t>(p.a)], b = slotRemap[static_cast<size_t>(p.b)];
        if (a < 0 || b < 0) continue;
        Pair q = p;
        q.a = a;
        q.b = b;
        pairs[kept++] = q;
    }
    pairs.resize(kept);
    RebuildNodeIndex();
    holes = false;
    stillGridStale = true;
}

void PhysicsWorld::BuildGrids() {
    const size_t n = proxies.size();
    slotInfo.resize(n);
    movedSlots.clear();
    int waiting = 0;
    const bool filterChanged = !std::equal(ignoreMatrix, ignoreMatrix + 32, stepIgnoreMatrix);
    for (size_t i = 0; i < n; ++i) {
        ColliderProxy& p = proxies[i];
        SlotInfo& s = slotInfo[i];
        if (!p.collider) {
            s.live = false;
            s.moved = false;
            continue;
        }
        const Collider& c = *p.collider;
        if (p.inStillGrid && !p.changed && !stillGridStale && !filterChanged && p.bodyEpoch == bodyEpoch &&
            c.isTrigger == p.stepTrigger && c.center == p.center && c.ShapeParams() == p.params) {
            // Settled, and neither its node nor its own values changed (the node reports any
            // change): the slot's facts stand as they were, and its node is not looked at.
            s.moved = false;
            continue;
        }
        RefreshBody(p);
        Sync(static_cast<int>(i));
        p.changed = false;
        bool moved = Moved(p);
        if (!moved) p.stepShapeVersion = p.shapeVersion;  // back where it was, if it went anywhere
        const int layer = c.node().layer() & 31;
        if (layer != p.stepLayer || c.isTrigger != p.stepTrigger || p.bodyId != p.stepBodyId ||
            filterChanged) {
            // It meets other colliders than before, where it stands: the pair search looks at it
            // as at one that moved.
            moved = true;
            p.stepLayer = layer;
            p.stepTrigger = c.isTrigger;
            p.stepBodyId = p.bodyId;
        }
        if (moved) movedSlots.push_back(static_cast<int>(i));
        s.live = true;
        s.moved = moved;
        s.bounds = moved ? p.stepShape.bounds.Union(p.liveShape.bounds) : p.liveShape.bounds;
        s.layer = layer;
        s.layerBit = 1u << layer;
        s.bodyId = p.bodyId;
        s.trigger = c.isTrigger;
        if (p.inStillGrid && (!(s.bounds == p.stillBounds) || s.layerBit != p.stillLayerBit)) {
            // It moved (or changed layer) since it settled: the moving list has it from now on, and
            // its old still-grid cells only name it as a candidate that the tests turn down.
            p.inStillGrid = false;
            ++stillGridLeft;
        }
        if (!moved && !p.inStillGrid && StillSteps(p) >= kStillAfterSteps) ++waiting;
        s.still = p.inStillGrid;
    }
    // Whatever the updates touched is looked at now; so are the shapes found new on the way.
    ClearQueues();
    std::copy(ignoreMatrix, ignoreMatrix + 32, stepIgnoreMatrix);
    ++stillGridAge;
    const int changes = waiting + stillGridLeft;
    const bool rebuildStill =
        stillGridStale ||
        (changes > 0 && (changes >= kStillRebuildCount || stillGridAge >= kStillRebuildAge));
    if (rebuildStill) gridItems.clear();
    moving.Begin();
    for (size_t i = 0; i < n; ++i) {
        SlotInfo& s = slotInfo[i];
        if (!s.live) continue;
        if (rebuildStill) {
            ColliderProxy& p = proxies[i];
            if (p.inStillGrid || (!s.moved && StillSteps(p) >= kStillAfterSteps)) {
                p.inStillGrid = true;
                p.stillBounds = s.bounds;
                p.stillLayerBit = s.layerBit;
                gridItems.push_back({static_cast<int>(i), s.bounds, s.layerBit});
            }
            s.still = p.inStillGrid;
        }
        if (!s.still) moving.Set(static_cast<int>(i), s.bounds, s.layerBit);
    }
    if (rebuildStill) {
        stillGrid.Build(gridItems, 4.0f);
        stillGridStale = false;
        stillGridAge = 0;
        stillGridLeft = 0;
    }
    moving.Finish();
}

void PhysicsWorld::CollectObstacles(const Aabb2& area, int bodyId, int layer, const int* movers,
                                    int moverCount) {
    obstacles.clear();
    const uint32_t stamp = ++queryStamp;
    for (int i = 0; i < moverCount; ++i) stamps[static_cast<size_t>(movers[i])] = stamp;
    const size_t slots = proxies.size();
    // Layers as the grids know them: the grids skip what this layer ignores.
    QueryGrids(area, ~ignoreMatrix[layer & 31], [&](int slot) {
        const size_t s = static_cast<size_t>(slot);
        if (s >= slots || stamps[s] == stamp) return;
        stamps[s] = stamp;
        ColliderProxy& o = proxies[s];
        if (!o.collider || o.collider->isTrigger || !LayersCollide(layer, o.collider->node().layer())) return;
        RefreshBody(o);
        if (bodyId != 0 && o.bodyId == bodyId) return;
        Sync(slot);
        if (!o.liveShape.bounds.Overlaps(area)) return;
        obstacles.push_back(slot);
    });
    // World order, whatever the grids' layout: slots are in serial order.
    std::sort(obstacles.begin(), obstacles.end());
}

Vec3 PhysicsWorld::SlideMove(const int* movers, int moverCount, int bodyId, const Vec3& motion, float skin,
                             CollisionFlags* flags, std::vector<ControllerColliderHit>* hits,
                             Vec3* velocity) {
    if (moverCount == 0) return motion;
    const int layer = proxies[static_cast<size_t>(movers[0])].collider->node().layer();
    Flush(~ignoreMatrix[layer & 31]);
    moverShapes.clear();
    Aabb2 area;
    // Slides turn the move but never lengthen it: everything it may meet lies within the move's
    // length of where it starts, in any direction.
    const float reach = glm::length(Vec2(motion.x, motion.z));
    for (int i = 0; i < moverCount; ++i) {
        Sync(movers[i]);
        const WorldShape& s = proxies[static_cast<size_t>(movers[i])].liveShape;
        moverShapes.push_back(s);
        const Aabb2 around = s.bounds.Expanded(reach);
        area = i == 0 ? around : area.Union(around);
    }
    CollectObstacles(area.Expanded(skin + Physics::contactOffset), bodyId, layer, movers, moverCount);
    slideObstacles.clear();
    for (int slot : obstacles) {
        const ColliderProxy& o = proxies[static_cast<size_t>(slot)];
        slideObstacles.push_back({&o.liveShape, o.bodyId != 0});
    }
    slideContacts.clear();
    const Vec3 moved = physics::SlideAgainst(moverShapes, slideObstacles, motion, skin, flags,
                                             hits ? &slideContacts : nullptr, velocity);
    if (hits)
        for (const physics::SlideContact& h : slideContacts)
            hits->push_back(
                {Ref<Collider>(
                     proxies[static_cast<size_t>(obstacles[static_cast<size_t>(h.obstacle)])].collider),
                 h.point, h.normal, h.moveDirection, h.moveLength});
    return moved;
}

Vec3 PhysicsWorld::MoveController(CharacterController& cc, const Vec3& motion, CollisionFlags& flags,
                                  std::vector<ControllerColliderHit>& hits) {
    const int slot = cc.slot;
    if (slot < 0) return Vec3(0);
    ColliderProxy& p = proxies[static_cast<size_t>(slot)];
    RefreshBody(p);
    return SlideMove(&slot, 1, p.bodyId, motion, cc.skinWidth, &flags, &hits, nullptr);
}

void PhysicsWorld::MoveRigidbodies(float dt) {
    // Velocities first; which bodies move at all decides whether their colliders are gathered.
    bool anyMoves = false;
    std::vector<Vec3>& motions = bodyMotions;
    motions.assign(bodies.size(), Vec3(0));
    for (size_t bi = 0; bi < bodies.size(); ++bi) {
        Rigidbody* rb = bodies[bi];
        if (rb->isKinematic) {
            rb->pendingAcceleration = Vec3(0);
            continue;
        }
        if (rb->useGravity) rb->velocity += Physics::gravity * dt;
        rb->velocity += rb->pendingAcceleration * dt;
        rb->pendingAcceleration = Vec3(0);
        if (rb->drag > 0) rb->velocity *= std::max(0.0f, 1 - rb->drag * dt);
        motions[bi] = rb->velocity * dt;
        anyMoves = anyMoves || glm::dot(motions[bi], motions[bi]) > 0;
    }
    if (!anyMoves) return;
    // The solid colliders of each body, in world order, bucketed in one pass over the slots.
    bodyMoverStart.assign(bodies.size() + 1, 0);
    bodyMovers.clear();
    for (size_t i = 0; i < proxies.size(); ++i) {
        ColliderProxy& p = proxies[i];
        if (!p.collider || p.collider->isTrigger) continue;
        RefreshBody(p);
        if (p.bodySlot >= 0) ++bodyMoverStart[static_cast<size_t>(p.bodySlot) + 1];
    }
    for (size_t b = 1; b < bodyMoverStart.size(); ++b) bodyMoverStart[b] += bodyMoverStart[b - 1];
    bodyMovers.resize(static_cast<size_t>(bodyMoverStart.back()));
    std::vector<int>& fill = bodyFill;
    fill.assign(bodyMoverStart.begin(), bodyMoverStart.end() - 1);
    for (size_t i = 0; i < proxies.size(); ++i) {
        const ColliderProxy& p = proxies[i];
        if (!p.collider || p.collider->isTrigger || p.bodySlot < 0) continue;
        bodyMovers[static_cast<size_t>(fill[static_cast<size_t>(p.bodySlot)]++)] = static_cast<int>(i);
    }
    for (size_t bi = 0; bi < bodies.size(); ++bi) {
        const Vec3 motion = motions[bi];
        if (!(glm::dot(motion, motion) > 0)) continue;
        Rigidbody* rb = bodies[bi];
        Node& n = rb->node();
        const int first = bodyMoverStart[bi], count = bodyMoverStart[bi + 1] - first;
        const Vec3 moved = count == 0 ? motion
                                      : SlideMove(bodyMovers.data() + first, count, n.GetInstanceID(), motion,
                                                  0.0f, nullptr, nullptr, &rb->velocity);
        n.SetPosition(n.position() + moved);
    }
}

const PhysicsWorld::Pair* PhysicsWorld::TouchingBefore(uint64_t key) const {
    // A binary search whose halving compiles to conditional moves: the pair search asks this of
    // keys in no useful order, which would mispredict the branches of the usual one.
    size_t n = pairs.size();
    if (n == 0) return nullptr;
    const Pair* base = pairs.data();
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half].key <= key ? base + half : base;
        n -= half;
    }
    return base->key == key ? base : nullptr;
}

void PhysicsWorld::TestPair(size_t i, size_t j, float invDt) {
    const SlotInfo& self = slotInfo[i];
    const SlotInfo& other = slotInfo[j];
    if (!other.live || !(~ignoreMatrix[self.layer] & other.layerBit)) return;
    if (self.bodyId != 0 && self.bodyId == other.bodyId) return;
    const float offset = Physics::contactOffset;
    if (!self.bounds.Expanded(offset).Overlaps(other.bounds)) return;
    const ColliderProxy& c = proxies[i];
    const ColliderProxy& o = proxies[j];
    const bool trigger = self.trigger || other.trigger;
    const float extra = trigger ? 0.0f : offset;
    const uint64_t key = c.serial < o.serial ? PairKey(c.serial, o.serial) : PairKey(o.serial, c.serial);
    Pair p;
    p.trigger = trigger;
    p.key = key;
    p.touchingAtEnd = physics::Touching(c.liveShape, o.liveShape, extra);
    if (const Pair* before = TouchingBefore(key)) {
        // Touching where the last step left them, so touching during this move: only where the
        // move ends matters, and no enter comes of it.
        p.a = before->a;
        p.b = before->b;
        p.contact = before->contact;
        p.relativeVelocity = before->relativeVelocity;
        current.push_back(p);
        return;
    }
    const Vec3 da = c.liveShape.Center3() - c.stepShape.Center3();
    const Vec3 db = o.liveShape.Center3() - o.stepShape.Center3();
    float t;
    Contact contact;
    if (physics::SweepShapes(c.stepShape, da - db, o.stepShape, extra, t, contact)) {
        contact.point += db * t;
    } else {
        // The sweep follows the old outlines along the move. One that grew or turned on the way
        // may touch at the end all the same; that is where they meet.
        if (physics::SameOutline(c.stepShape, c.liveShape) && physics::SameOutline(o.stepShape, o.liveShape))
            return;
        if (!p.touchingAtEnd) return;
        contact = physics::ShapeContact(c.liveShape, o.liveShape);
    }
    if (c.serial < o.serial) {
        p.a = static_cast<int>(i);
        p.b = static_cast<int>(j);
        p.contact = contact;
        p.relativeVelocity = (da - db) * invDt;
    } else {
        p.a = static_cast<int>(j);
        p.b = static_cast<int>(i);
        p.contact = contact;
        p.contact.normal = -contact.normal;
        p.relativeVelocity = (db - da) * invDt;
    }
    current.push_back(p);
}

void PhysicsWorld::FindPairs(float dt) {
    current.clear();
    const float offset = Physics::contactOffset;
    const float invDt = dt > 0 ? 1.0f / dt : 0.0f;
    // Movers against movers: one sweep along x over the sorted lists, each pair once.
    moving.ForEachPair(offset, ignoreMatrix, [&](int a, int b) {
        const size_t sa = static_cast<size_t>(a), sb = static_cast<size_t>(b);
        const bool ma = slotInfo[sa].moved, mb = slotInfo[sb].moved;
        if (!ma && !mb) return;  // both stood still: kept below
        // The mover sweeps against the other; of two movers, the one that entered the world first.
        if (ma && (!mb || sa < sb))
            TestPair(sa, sb, invDt);
        else
            TestPair(sb, sa, invDt);
    });
    // Whatever moved against the still grid; a still-grid member that moved (turned in place, say)
    // also looks at the movers, which the sweep above did not pair it with.
    const size_t n = proxies.size();  // as many as slotInfo and stamps hold
    SlotInfo* const info = slotInfo.data();
    uint32_t* const marks = stamps.data();
    for (const int movedSlot : movedSlots) {
        const size_t i = static_cast<size_t>(movedSlot);
        const SlotInfo& self = info[i];
        const Aabb2 area = self.bounds.Expanded(offset);
        const uint32_t stamp = ++queryStamp;
        marks[i] = stamp;
        auto visit = [&](int j) {
            const size_t js = static_cast<size_t>(j);
            if (js >= n || marks[js] == stamp) return;
            marks[js] = stamp;
            const SlotInfo& other = info[js];
            if (!other.still && !self.still) return;  // mover pairs come from the sweep
            if (other.moved && js < i) return;        // that pair was tested from the other side
            if (!area.Overlaps(other.bounds)) return;
            TestPair(i, js, invDt);
        };
        const uint32_t meets = ~ignoreMatrix[self.layer];
        stillGrid.Query(area, meets, visit);
        if (self.still) moving.Query(area, meets, visit);
    }
    // Pairs of colliders that both stood still keep touching: nothing about either changed.
    for (const Pair& p : pairs) {
        const size_t a = static_cast<size_t>(p.a), b = static_cast<size_t>(p.b);
        if (!info[a].live || !info[b].live || info[a].moved || info[b].moved) continue;
        current.push_back(p);
    }
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // What touches now and did not at the last step is an enter.
    size_t k = 0;
    for (const Pair& p : current) {
        while (k < pairs.size() && pairs[k].key < p.key) ++k;
        if (k < pairs.size() && pairs[k].key == p.key) continue;
        events.push_back({Ref<Collider>(proxies[static_cast<size_t>(p.a)].collider),
                          Ref<Collider>(proxies[static_cast<size_t>(p.b)].collider), p.trigger, p.contact,
                          p.relativeVelocity});
    }
    // A pair that only met during the move (passed through) has separated again already.
    std::erase_if(current, [](const Pair& p) { return !p.touchingAtEnd; });
    pairs.swap(current);
}

void PhysicsWorld::Step(float dt) {
    ++stepCount;
    // A collider's first sweep starts where it stands as the step begins.
    for (int slot : fresh) {
        ColliderProxy& p = proxies[static_cast<size_t>(slot)];
        if (!p.collider) continue;
        Sync(slot);
        p.stepShape = p.liveShape;
        p.stepShapeVersion = p.shapeVersion;
    }
    fresh.clear();
    bool dynamic = false;
    for (Rigidbody* rb : bodies) dynamic = dynamic || !rb->isKinematic;
    // Bodies move first, against everything where it stands now.
    if (dynamic) MoveRigidbodies(dt);
    Compact();
    BuildGrids();
    FindPairs(dt);
    // The next step's sweeps start where these ended; what did not move is as it was.
    for (int i : movedSlots) {
        ColliderProxy& p = proxies[static_cast<size_t>(i)];
        p.lastMoveStep = stepCount;
        p.stepShape = p.liveShape;
        p.stepShapeVersion = p.shapeVersion;
        p.stepped = true;
    }
    if (!events.empty()) {
        // A callback may step the world again, so each delivery takes buffers of its own; they go
        // back to the spares for the next steps.
        std::unique_ptr<Delivery> d;
        if (spareDeliveries.empty()) {
            d = std::make_unique<Delivery>();
        } else {
            d = std::move(spareDeliveries.back());
            spareDeliveries.pop_back();
        }
        d->batch.swap(events);
        Deliver(*d);
        d->batch.clear();
        d->receivers.clear();
        spareDeliveries.push_back(std::move(d));
    }
}

namespace {
bool InWorld(const Ref<Collider>& c) {
    return c && c->isActiveAndEnabled();
}
}  // namespace

// The components that hear about a collider's contacts: its node's, then its rigidbody node's.
void PhysicsWorld::Receivers(Collider& c, std::vector<Ref<Component>>& out) {
    out.clear();
    Node& n = c.node();
    for (int i = 0; i < n.componentCount(); ++i) out.emplace_back(n.component(i));
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->node() != &n) {
        Node& bn = rb->node();
        for (int i = 0; i < bn.componentCount(); ++i) out.emplace_back(bn.component(i));
    }
}

void PhysicsWorld::Deliver(Delivery& d) {
    std::vector<Ref<Component>>& receivers = d.receivers;
    Collision& col = d.collision;
    for (PendingEvent& e : d.batch) {
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? e.a : e.b;
            const Ref<Collider>& other = side == 0 ? e.b : e.a;
            if (!InWorld(self) || !InWorld(other)) break;
            Receivers(*self, receivers);
            if (e.trigger) {
                for (auto& r : receivers) {
                    if (!InWorld(other)) break;
                    if (r && r->isActiveAndEnabled()) r->OnTriggerEnter(*other);
                }
                continue;
            }
            col.collider = other;
            col.rigidbody = other->attachedRigidbody();
            col.relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
            col.contacts.resize(1);
            ContactPoint& cp = col.contacts[0];
            cp.point = e.contact.point;
            cp.normal = side == 0 ? e.contact.normal : -e.contact.normal;
            cp.separation = e.contact.separation;
            cp.thisCollider = self;
            cp.otherCollider = other;
            for (auto& r : receivers)
                if (r && r->isActiveAndEnabled()) r->OnCollisionEnter(col);
        }
    }
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dirIn, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit& hit, std::vector<RaycastHit>* all) {
    const float len = glm::length(dirIn);
    if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    Flush(mask);
    const Vec3 dir = dirIn / len;
    const uint32_t stamp = ++queryStamp;
    bool found = false;
    uint32_t bestSerial = 0;
    float best = maxDistance;
    const size_t slots = proxies.size();
    auto visit = [&](int slot) {
        const size_t s = static_cast<size_t>(slot);
        if (s >= slots || stamps[s] == stamp) return;
        stamps[s] = stamp;
        ColliderProxy& p = proxies[s];
        Collider* c = p.collider;
        if (!c || !(mask & (1u << (c->node().layer() & 31)))) return;
        if (c->isTrigger && !hitTriggers) return;
        Sync(slot);
        float t;
        Vec3 n;
        if (!physics::RaycastShape(p.liveShape, origin, dir, all ? maxDistance : best, t, n)) return;
        const RaycastHit h{origin + dir * t, n, t, c};
        if (all) all->push_back(h);
        if (!found || t < best || (t == best && p.serial < bestSerial)) {
            best = t;
            bestSerial = p.serial;
            hit = h;
            found = true;
        }
    };
    auto stop = [&](float exitT) { return !all && found && best <= exitT; };
    const Vec2 origin2(origin.x, origin.z), dir2(dir.x, dir.z);
    // A short ray (a wall probe) looks at the few cells around its ground track at once; a long one
    // walks the cells in order and stops at the first hit.
    const Vec2 end2 = origin2 + dir2 * maxDistance;
    const Aabb2 track{glm::min(origin2, end2), glm::max(origin2, end2)};
    if (!(maxDistance < Physics::Infinity && stillGrid.QueryUpTo(track, mask, kShortRayCells, visit)))
        stillGrid.Trace(origin2, dir2, maxDistance, mask, visit, stop);
    moving.Trace(origin2, dir2, maxDistance, mask, visit);
    if (all) {
        std::sort(all->begin(), all->end(), [](const RaycastHit& a, const RaycastHit& b) {
            return a.distance < b.distance ||
                   (a.distance == b.distance && a.collider->slot < b.collider->slot);
        });
    }
    return found;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask, bool hitTriggers,
                                 std::vector<Collider*>& out) {
    out.clear();
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    Flush(mask);
    const WorldShape probe = physics::MakeSphere(center, radius);
    const uint32_t stamp = ++queryStamp;
    const size_t slots = proxies.size();
    QueryGrids(probe.bounds, mask, [&](int slot) {
        const size_t s = static_cast<size_t>(slot);
        if (s >= slots || stamps[s] == stamp) return;
        stamps[s] = stamp;
        ColliderProxy& p = proxies[s];
        Collider* c = p.collider;
        if (!c || !(mask & (1u << (c->node().layer() & 31)))) return;
        if (c->isTrigger && !hitTriggers) return;
        Sync(slot);
        if (physics::ShapeContact(probe, p.liveShape).separation < 0) out.push_back(c);
    });
    // World order: slots are in serial order.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->slot < b->slot; });
}

}  // namespace engine

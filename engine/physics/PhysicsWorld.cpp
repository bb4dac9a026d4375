#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"

namespace engine {
namespace {
using physics::Aabb2;
using physics::Contact;
using physics::WorldShape;

// Colliders may have moved since the grids were built (during updates); look this much further,
// a frame of a fast mover (30 units/s at 60 frames/s).
constexpr float kQueryMargin = 0.5f;
// A collider that has not moved for this many steps moves over to the still grid.
constexpr int kStillAfterSteps = 8;
// The still grid is rebuilt once this many colliders wait to join or have left it, or once some
// do and it is this many steps old.
constexpr int kStillRebuildCount = 8;
constexpr int kStillRebuildAge = 30;

// Rays whose ground track spans at most this many still-grid cells query them all at once.
constexpr int kShortRayCells = 4;

// A move whose part into a surface is below this fraction of its length runs along the surface.
constexpr float kParallel = 1e-5f;

// Bounds further apart than this surely keep two shapes apart, whatever the rounding of the exact test.
constexpr float kApartTolerance = 1e-4f;

bool TouchingNow(const WorldShape& a, const WorldShape& b, float extra) {
    if (physics::SurelyApart(a, b, extra + kApartTolerance)) return false;
    return physics::ShapeContact(a, b).separation <= extra;
}

// The same outline and height, wherever it stands.
bool SameOutline(const WorldShape& a, const WorldShape& b) {
    return a.kind == b.kind && a.radius == b.radius && a.half == b.half && a.halfHeight == b.halfHeight &&
           a.axisX == b.axisX;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    return (static_cast<uint64_t>(a) << 32) | b;
}

WorldShape Translated(WorldShape s, const Vec3& d) {
    s.center += Vec2(d.x, d.z);
    s.centerY += d.y;
    s.yMin += d.y;
    s.yMax += d.y;
    s.bounds.min += Vec2(d.x, d.z);
    s.bounds.max += Vec2(d.x, d.z);
    return s;
}

Aabb2 SweptBounds(const Collider& c, const WorldShape& from, const WorldShape& to) {
    (void)c;
    return from.bounds.Union(to.bounds);
}

CollisionFlags FlagFor(const Vec3& normal) {
    if (normal.y > 0.7f) return CollisionFlags::Below;
    if (normal.y < -0.7f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

// Removes from V what pushes into the surface with normal N; with a previous surface PREV, keeps
// V in the crease of the two so that it cannot slip back into the first one.
Vec3 Slide(Vec3 v, const Vec3& n, const Vec3* prev) {
    const float into = glm::dot(v, n);
    if (into < 0) v -= n * into;
    if (prev && glm::dot(v, *prev) < -1e-6f) {
        Vec3 crease = glm::cross(*prev, n);
        const float len = glm::length(crease);
        if (len < 1e-5f) return Vec3(0);
        crease /= len;
        v = crease * glm::dot(v, crease);
    }
    return v;
}
}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() {
    Node::AddChangeHook([](Node& node) { PhysicsWorld::Get().NodeChanged(node); });
}

void PhysicsWorld::NodeChanged(Node& node) {
    // Only nodes of settled colliders are watched.
    for (int i = 0; i < node.componentCount(); ++i)
        if (auto* c = dynamic_cast<Collider*>(node.component(i)); c && c->inStillGrid) c->stillAwake = true;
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
    c.slot = static_cast<int>(colliders.size());
    c.serial = nextSerial++;
    c.stepped = false;
    c.hasShape = false;
    c.bodyEpoch = 0;
    c.lastMoveStep = stepCount;
    c.inStillGrid = false;
    c.stepLayer = -1;
    colliders.push_back(&c);
    pending.push_back(&c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.slot < 0) return;
    colliders[static_cast<size_t>(c.slot)] = nullptr;
    c.slot = -1;
    if (c.inStillGrid) {
        ++stillGridLeft;
        c.node().Unwatch();
    }
    c.inStillGrid = false;
    holes = true;
    std::erase(pending, &c);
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

void PhysicsWorld::Resync(Collider& c, bool sameShape) {
    // A settled collider whose shape is brought up to date must be looked at by the next step.
    if (c.inStillGrid) c.stillAwake = true;
    const Node& n = c.node();
    const uint32_t version = n.transformVersion();
    auto place = [&c](const Vec3& p) {
        // Only moved: the same outline at a new place.
        WorldShape& s = c.liveShape;
        s.center = {p.x, p.z};
        s.centerY = p.y;
        s.yMin = p.y - s.halfHeight;
        s.yMax = p.y + s.halfHeight;
        s.UpdateBounds();
        ++c.shapeVersion;
    };
    if (sameShape && c.root && n.layoutVersion() == c.cachedLayout) {
        place(c.root->localPosition() + c.rootOffset);
        c.cachedVersion = version;
        return;
    }
    const Mat4& m = n.localToWorldMatrix();
    auto remember = [&](const Vec3& p) {
        const Node* root = &n;
        while (root->parent()) root = root->parent();
        c.root = root;
        c.rootOffset = p - root->localPosition();
        c.cachedLayout = n.layoutVersion();
    };
    if (sameShape && Vec3(m[0]) == c.cachedAxes[0] && Vec3(m[1]) == c.cachedAxes[1] &&
        Vec3(m[2]) == c.cachedAxes[2]) {
        const Vec3 p(m * Vec4(c.center, 1));
        place(p);
        remember(p);
        c.cachedVersion = version;
        return;
    }
    c.liveShape = c.ComputeShape();
    remember(c.liveShape.Center3());
    ++c.shapeVersion;
    c.hasShape = true;
    c.cachedVersion = version;
    c.cachedCenter = c.center;
    c.cachedParams = c.ShapeParams();
    for (int i = 0; i < 3; ++i) c.cachedAxes[i] = Vec3(m[i]);
}

void PhysicsWorld::LookUpBody(Collider& c) {
    Node* parent = c.node().parent();
    c.bodyEpoch = bodyEpoch;
    c.cachedParent = parent;
    c.body = c.node().GetComponentInParent<Rigidbody>();
    if (c.body) {
        c.bodyNode = &c.body->node();
    } else if (auto* cc = c.node().GetComponentInParent<CharacterController>()) {
        c.bodyNode = &cc->node();
    } else {
        c.bodyNode = nullptr;
    }
}

void PhysicsWorld::Compact() {
    if (!holes) return;
    slotRemap.assign(colliders.size(), -1);
    size_t out = 0;
    for (size_t i = 0; i < colliders.size(); ++i) {
        if (!colliders[i]) continue;
        slotRemap[i] = static_cast<int>(out);
        colliders[i]->slot = static_cast<int>(out);
        colliders[out++] = colliders[i];
    }
    colliders.resize(out);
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
    holes = false;
    stillGridStale = true;
}

void PhysicsWorld::BuildGrids(bool forStep) {
    const size_t n = colliders.size();
    slotInfo.resize(n);
    slotStamp.resize(n, 0);
    int waiting = 0;
    if (forStep) movedSlots.clear();
    // The moving list's members are set on the way, which holds unless the still grid is rebuilt.
    moving.Begin();
    for (size_t i = 0; i < n; ++i) {
        Collider* c = colliders[i];
        SlotInfo& s = slotInfo[i];
        if (!c) {
            s.live = false;
            s.moved = false;
            continue;
        }
        if (forStep && c->inStillGrid && !c->stillAwake && !stillGridStale && c->bodyEpoch == bodyEpoch &&
            c->isTrigger == s.trigger && c->center == c->cachedCenter &&
            c->ShapeParams() == c->cachedParams) {
            // Settled, and neither its node nor its own values changed (the node reports any
            // change while it is watched): the slot's facts stand as they were, and its node is
            // not looked at.
            c->moved = false;
            s.moved = false;
            continue;
        }
        if (forStep) {
            RefreshBody(*c);
            Sync(*c);
            c->stillAwake = false;
            c->moved = Moved(*c);
            if (c->moved) {
                if (!c->stepped) c->stepShape = c->liveShape;
                movedSlots.push_back(static_cast<int>(i));
            } else {
                c->stepShapeVersion = c->shapeVersion;  // back where it was, if it went anywhere
            }
        }
        const int layer = c->node().layer() & 31;
        if (forStep && (layer != c->stepLayer || c->isTrigger != c->stepTrigger)) {
            // A new layer or kind meets other colliders than before, where it stands: the pair
            // search looks at it as at one that moved.
            if (!c->moved) {
                c->moved = true;
                movedSlots.push_back(static_cast<int>(i));
            }
            c->stepLayer = layer;
            c->stepTrigger = c->isTrigger;
        }
        s.live = true;
        s.moved = forStep && c->moved;
        s.bounds = s.moved ? SweptBounds(*c, c->stepShape, c->liveShape) : c->liveShape.bounds;
        s.layer = layer;
        s.layerBit = 1u << s.layer;
        s.bodyNode = c->bodyNode;
        s.trigger = c->isTrigger;
        if (c->inStillGrid && (!(s.bounds == c->stillBounds) || s.layerBit != c->stillLayerBit)) {
            // It moved (or changed layer) since it settled: the moving list has it from now on, and
            // its old still-grid cells only name it as a candidate that the bounds test rejects.
            c->inStillGrid = false;
            c->node().Unwatch();
            ++stillGridLeft;
        }
        const bool settled = forStep && !s.moved && StillSteps(*c) >= kStillAfterSteps;
        if (settled && !c->inStillGrid) ++waiting;
        s.still = c->inStillGrid;
        if (!s.still) moving.Set(static_cast<int>(i), s.bounds, s.layerBit);
    }
    if (forStep) ++stillGridAge;
    const int changes = waiting + stillGridLeft;
    const bool rebuildStill =
        stillGridStale ||
        (forStep && changes > 0 && (changes >= kStillRebuildCount || stillGridAge >= kStillRebuildAge));
    if (rebuildStill) {
        gridItems.clear();
        moving.Begin();
        for (size_t i = 0; i < n; ++i) {
            Collider* c = colliders[i];
            if (!c) continue;
            SlotInfo& s = slotInfo[i];
            const bool joins = forStep && !s.moved && StillSteps(*c) >= kStillAfterSteps;
            if (c->inStillGrid || joins) {
                if (!c->inStillGrid) {
                    c->node().Watch();
                    c->stillAwake = false;
                }
                c->inStillGrid = true;
                c->stillBounds = s.bounds;
                c->stillLayerBit = s.layerBit;
                gridItems.push_back({static_cast<int>(i), s.bounds, s.layerBit});
            }
            s.still = c->inStillGrid;
            if (!s.still) moving.Set(static_cast<int>(i), s.bounds, s.layerBit);
        }
        stillGrid.Build(gridItems, 4.0f);
        stillGridStale = false;
        stillGridAge = 0;
        stillGridLeft = 0;
    }
    moving.Finish();
    pending.clear();
}

void PhysicsWorld::CollectObstacles(const Aabb2& area, Node* bodyNode, int layer, Collider* const* movers,
                                    int moverCount) {
    obstacles.clear();
    const uint32_t stamp = ++queryStamp;
    for (int i = 0; i < moverCount; ++i) movers[i]->queryStamp = stamp;
    auto consider = [&](Collider* o) {
        if (!o || o->queryStamp == stamp) return;
        o->queryStamp = stamp;
        if (o->isTrigger || !LayersCollide(layer, o->node().layer())) return;
        RefreshBody(*o);
        if (bodyNode && o->bodyNode == bodyNode) return;
        Sync(*o);
        if (!o->liveShape.bounds.Overlaps(area)) return;
        obstacles.push_back(o);
    };
    // Layers as of the last step: the grids skip what this layer ignores.
    const int slots = static_cast<int>(colliders.size());
    QueryGrids(area.Expanded(kQueryMargin), ~ignoreMatrix[layer & 31], [&](int slot) {
        if (slot < slots) consider(colliders[static_cast<size_t>(slot)]);
    });
    for (Collider* p : pending) consider(p);
    // World order, whatever the grids' layout: pushes out of overlaps happen in this order.
    // Mostly a handful, often in order already.
    auto bySerial = [](const Collider* x, const Collider* y) { return x->serial < y->serial; };
    if (obstacles.size() > 16) std::sort(obstacles.begin(), obstacles.end(), bySerial);
    for (size_t i = 1; i < obstacles.size(); ++i) {
        Collider* const o = obstacles[i];
        size_t j = i;
        for (; j > 0 && bySerial(o, obstacles[j - 1]); --j) obstacles[j] = obstacles[j - 1];
        obstacles[j] = o;
    }
}

Vec3 PhysicsWorld::SlideMove(Collider* const* movers, int moverCount, Node* bodyNode, const Vec3& motion,
                             float skin, CollisionFlags* flags, std::vector<ControllerColliderHit>* hits,
                             Vec3* velocity) {
    moverShapes.clear();
    Aabb2 area;
    // Slides turn the move but never lengthen it: everything it may meet lies within the move's
    // length of where it starts, in any direction.
    const float reach = glm::length(Vec2(motion.x, motion.z));
    for (int i = 0; i < moverCount; ++i) {
        Sync(*movers[i]);
        const WorldShape& s = movers[i]->liveShape;
        moverShapes.push_back(s);
        const Aabb2 around = s.bounds.Expanded(reach);
        area = i == 0 ? around : area.Union(around);
    }
    if (moverCount == 0) return motion;
    CollectObstacles(area.Expanded(skin + Physics::contactOffset), bodyNode, movers[0]->node().layer(),
                     movers, moverCount);

    Vec3 total(0), remaining = motion;
    Vec3 prevNormal(0);
    bool hasPrev = false;
    for (int iter = 0; iter < 3; ++iter) {
        if (glm::dot(remaining, remaining) < 1e-14f) break;
        const float remainingLength = glm::length(remaining);
        float bestT = 2;
        int best = -1;
        Contact bestContact;
        for (int m = 0; m < moverCount; ++m) {
            for (size_t o = 0; o < obstacles.size(); ++o) {
                float t;
                Contact c;
                if (!physics::SweepShapes(moverShapes[static_cast<size_t>(m)], remaining,
                                          obstacles[o]->liveShape, skin, t, c))
                    continue;
                // Already touching: only what pushes into the surface is blocked. A move slid along
                // this very surface is parallel to it up to rounding, which must not count as into.
                if (t <= 0 && glm::dot(c.normal, remaining) >= -kParallel * remainingLength) continue;
                const bool earlier = t < bestT - 1e-7f;
                const bool tie = !earlier && t <= bestT + 1e-7f && best >= 0 &&
                                 obstacles[o]->serial < obstacles[static_cast<size_t>(best)]->serial;
                if (earlier || tie) {
                    bestT = t;
                    best = static_cast<int>(o);
                    bestContact = c;
                }
            }
        }
        const float advanceT = best >= 0 ? bestT : 1.0f;
        const Vec3 advance = remaining * advanceT;
        for (auto& s : moverShapes) s = Translated(s, advance);
        total += advance;
        if (best < 0) break;
        const Vec3 n = bestContact.normal;
        const Vec3 rest = remaining * (1 - advanceT);
        if (flags) *flags = *flags | FlagFor(n);
        if (hits) {
            const float len = glm::length(remaining);
            hits->push_back({Ref<Collider>(obstacles[static_cast<size_t>(best)]), bestContact.point, n,
                             len > 0 ? remaining / len : Vec3(0), glm::length(rest)});
        }
        remaining = Slide(rest, n, hasPrev ? &prevNormal : nullptr);
        // Bends off two surfaces in turn may point back against the move (wedged between two
        // corners, say): it stops there instead of backing out.
        if (glm::dot(remaining, motion) < 0) remaining = Vec3(0);
        if (velocity) *velocity = Slide(*velocity, n, hasPrev ? &prevNormal : nullptr);
        prevNormal = n;
        hasPrev = true;
    }
    // Whatever still overlaps (a start inside a wall or another body) is pushed out. Other bodies
    // go first and the last round sees only still colliders, so that a wall always wins.
    for (int round = 0; round < 3; ++round) {
        bool pushed = false;
        for (int pass = round == 2 ? 1 : 0; pass < 2; ++pass)
            for (int m = 0; m < moverCount; ++m) {
                for (size_t o = 0; o < obstacles.size(); ++o) {
                    if ((obstacles[o]->bodyNode == nullptr) != (pass == 1)) continue;
                    if (physics::SurelyApart(moverShapes[static_cast<size_t>(m)], obstacles[o]->liveShape,
                                             kApartTolerance))
                        continue;
                    const Contact c =
                        physics::ShapeContact(moverShapes[static_cast<size_t>(m)], obstacles[o]->liveShape);
                    if (c.separation >= 0) continue;
                    const Vec3 push = c.normal * (-c.separation + 1e-4f);
                    for (auto& s : moverShapes) s = Translated(s, push);
                    total += push;
                    pushed = true;
                    if (flags) *flags = *flags | FlagFor(c.normal);
                    if (velocity) *velocity = Slide(*velocity, c.normal, nullptr);
                }
            }
        if (!pushed) break;
    }
    return total;
}

void PhysicsWorld::MoveRigidbodies(float dt) {
    static thread_local std::vector<Collider*> movers;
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
        const Vec3 motion = rb->velocity * dt;
        if (glm::dot(motion, motion) <= 0) continue;
        movers.clear();
        for (Collider* c : colliders)
            if (c && c->body == rb && !c->isTrigger) movers.push_back(c);
        Node& n = rb->node();
        const Vec3 moved = movers.empty() ? motion
                                          : SlideMove(movers.data(), static_cast<int>(movers.size()), &n,
                                                      motion, 0.0f, nullptr, nullptr, &rb->velocity);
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
    if (self.bodyNode && self.bodyNode == other.bodyNode) return;
    const float offset = Physics::contactOffset;
    if (!self.bounds.Expanded(offset).Overlaps(other.bounds)) return;
    Collider* c = colliders[i];
    Collider* o = colliders[j];
    const bool trigger = self.trigger || other.trigger;
    const float extra = trigger ? 0.0f : offset;
    const uint64_t key =
        c->serial < o->serial ? PairKey(c->serial, o->serial) : PairKey(o->serial, c->serial);
    Pair p;
    p.trigger = trigger;
    if (const Pair* before = TouchingBefore(key)) {
        // Touching where the last step left them, so touching during this move: only where the
        // move ends matters, and no enter comes of it.
        p.touchingAtEnd = TouchingNow(c->liveShape, o->liveShape, extra);
        p.key = key;
        p.a = before->a;
        p.b = before->b;
        p.contact = before->contact;
        p.relativeVelocity = before->relativeVelocity;
        current.push_back(p);
        return;
    }
    const Vec3 da = c->liveShape.Center3() - c->stepShape.Center3();
    const Vec3 db = o->liveShape.Center3() - o->stepShape.Center3();
    float t;
    Contact contact;
    if (physics::SweepShapes(c->stepShape, da - db, o->stepShape, extra, t, contact)) {
        contact.point += db * t;
    } else {
        // The sweep follows the old outlines along the move. One that grew or turned on the way
        // may touch at the end all the same; that is where they meet.
        if (SameOutline(c->stepShape, c->liveShape) && SameOutline(o->stepShape, o->liveShape)) return;
        if (!TouchingNow(c->liveShape, o->liveShape, extra)) return;
        contact = physics::ShapeContact(c->liveShape, o->liveShape);
    }
    p.touchingAtEnd = TouchingNow(c->liveShape, o->liveShape, extra);
    p.key = key;
    if (c->serial < o->serial) {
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
    // Movers against movers: one sweep along x over the sorted list, each pair once.
    moving.ForEachPair(offset, ignoreMatrix, [&](int a, int b) {
        const size_t sa = static_cast<size_t>(a), sb = static_cast<size_t>(b);
        const bool ma = slotInfo[sa].moved, mb = slotInfo[sb].moved;
        if (!ma && !mb) return;  // both stood still: kept below
        // The mover sweeps against the other; of two movers, the lower slot does.
        if (ma && (!mb || sa < sb))
            TestPair(sa, sb, invDt);
        else
            TestPair(sb, sa, invDt);
    });
    // Whatever moved against the still grid; a still-grid member that moved (turned in place, say)
    // also looks at the movers, which the sweep above did not pair it with.
    const size_t n = colliders.size();  // as many as slotInfo and slotStamp hold
    SlotInfo* const info = slotInfo.data();
    uint32_t* const stamps = slotStamp.data();
    for (const int movedSlot : movedSlots) {
        const size_t i = static_cast<size_t>(movedSlot);
        const SlotInfo& self = info[i];
        const Aabb2 area = self.bounds.Expanded(offset);
        const uint32_t stamp = ++queryStamp;
        stamps[i] = stamp;
        auto visit = [&](int j) {
            const size_t js = static_cast<size_t>(j);
            if (js >= n || stamps[js] == stamp) return;
            stamps[js] = stamp;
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
    // Pairs of colliders that both stood still keep touching.
    for (const Pair& p : pairs) {
        Collider* a = colliders[static_cast<size_t>(p.a)];
        Collider* b = colliders[static_cast<size_t>(p.b)];
        if (!a || !b || a->moved || b->moved) continue;
        if (PairKey(a->serial, b->serial) != p.key) continue;
        current.push_back(p);
    }
    std::sort(current.begin(), current.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
    // What touches now and did not at the last step is an enter.
    size_t k = 0;
    for (const Pair& p : current) {
        while (k < pairs.size() && pairs[k].key < p.key) ++k;
        if (k < pairs.size() && pairs[k].key == p.key) continue;
        events.push_back({Ref<Collider>(colliders[static_cast<size_t>(p.a)]),
                          Ref<Collider>(colliders[static_cast<size_t>(p.b)]), p.trigger, p.contact,
                          p.relativeVelocity});
    }
    // A pair that only met during the move (passed through) has separated again already.
    std::erase_if(current, [](const Pair& p) { return !p.touchingAtEnd; });
    pairs.swap(current);
}

void PhysicsWorld::Step(float dt) {
    Compact();
    ++stepCount;
    bool dynamic = false;
    for (Rigidbody* rb : bodies) dynamic = dynamic || !rb->isKinematic;
    if (dynamic) {
        // Bodies move first, against everything where it stands now.
        for (Collider* c : colliders) {
            if (!c) continue;
            RefreshBody(*c);
            Sync(*c);
            if (!c->stepped) c->stepShape = c->liveShape;
        }
        BuildGrids(false);
        MoveRigidbodies(dt);
    }
    BuildGrids(true);
    FindPairs(dt);
    // The next step's sweeps start where these ended; what did not move is as it was.
    for (int i : movedSlots) {
        Collider* c = colliders[static_cast<size_t>(i)];
        c->lastMoveStep = stepCount;
        c->stepShape = c->liveShape;
        c->stepShapeVersion = c->shapeVersion;
        c->stepped = true;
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

Rigidbody* PhysicsWorld::BodyOf(Collider& c) {
    RefreshBody(c);
    return c.body;
}

// The components that hear about a collider's contacts: its node's, then its rigidbody node's.
void PhysicsWorld::Receivers(Collider& c, std::vector<Ref<Component>>& out) {
    out.clear();
    Node& n = c.node();
    for (int i = 0; i < n.componentCount(); ++i) out.emplace_back(n.component(i));
    if (Rigidbody* rb = BodyOf(c); rb && &rb->node() != &n) {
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
            col.rigidbody = BodyOf(*other);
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
    const Vec3 dir = dirIn / len;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    const uint32_t stamp = ++queryStamp;
    bool found = false;
    float best = maxDistance;
    auto test = [&](Collider* c) {
        if (!c || c->queryStamp == stamp) return;
        c->queryStamp = stamp;
        if (!(mask & (1u << (c->node().layer() & 31)))) return;
        if (c->isTrigger && !hitTriggers) return;
        Sync(*c);
        float t;
        Vec3 n;
        if (!physics::RaycastShape(c->liveShape, origin, dir, all ? maxDistance : best, t, n)) return;
        RaycastHit h{origin + dir * t, n, t, c};
        if (all) all->push_back(h);
        if (!found || t < best || (t == best && c->serial < hit.collider->serial)) {
            best = t;
            hit = h;
            found = true;
        }
    };
    const int slots = static_cast<int>(colliders.size());
    auto visit = [&](int slot) {
        if (slot < slots) test(colliders[static_cast<size_t>(slot)]);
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
    for (Collider* p : pending) test(p);
    if (all) {
        std::sort(all->begin(), all->end(), [](const RaycastHit& a, const RaycastHit& b) {
            return a.distance < b.distance ||
                   (a.distance == b.distance && a.collider->serial < b.collider->serial);
        });
    }
    return found;
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, int layerMask, bool hitTriggers,
                                 std::vector<Collider*>& out) {
    out.clear();
    const WorldShape probe = physics::MakeSphere(center, radius);
    const uint32_t stamp = ++queryStamp;
    const uint32_t mask = static_cast<uint32_t>(layerMask);
    auto test = [&](Collider* c) {
        if (!c || c->queryStamp == stamp) return;
        c->queryStamp = stamp;
        if (!(mask & (1u << (c->node().layer() & 31)))) return;
        if (c->isTrigger && !hitTriggers) return;
        Sync(*c);
        if (physics::ShapeContact(probe, c->liveShape).separation < 0) out.push_back(c);
    };
    const int slots = static_cast<int>(colliders.size());
    QueryGrids(probe.bounds.Expanded(kQueryMargin), mask, [&](int slot) {
        if (slot < slots) test(colliders[static_cast<size_t>(slot)]);
    });
    for (Collider* p : pending) test(p);
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->serial < b->serial; });
}

}  // namespace engine

// The second Bullet peer, set up as a Bullet expert would for this scene: a btCollisionWorld with no
// dynamics world, a DBVT broadphase that defers its pair search to the collision pass, no AABB
// updates for objects that never move (the static ones are marked static and asleep), fighters as
// kinematic capsules moved by the same collide-and-slide as ours (at most three sweeps through
// their own ghost's pairs, the same skin, the fighter itself left out), overlaps resolved from the
// manifolds the collision pass computes anyway, and the same 60 rays. Weapons are teleported
// (argument 0) or swept each frame with one all-hits sweep (argument 1), which is the work our
// world does for every weapon it moves.
#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <algorithm>
#include <memory>
#include <vector>

#include "BulletCommon.h"
#include "MatchScene.h"

namespace {
using bench::ToBullet;
using S = bench::MatchScene;
constexpr int kWall = bench::kWallGroup, kFighter = bench::kFighterGroup, kWeapon = bench::kWeaponGroup,
              kItem = bench::kItemGroup, kTrigger = bench::kTriggerGroup, kBody = bench::kBodyGroup;
// CharacterController::skinWidth's default, which our fighters keep.
constexpr float kSkin = 0.01f;

// The nearest hit of a sweep that pushes into a surface; moves along or off a surface it starts on
// are free, as in our slide. The mover itself never counts.
struct SlideSweep : btCollisionWorld::ClosestConvexResultCallback {
    SlideSweep(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self(self), motion(to - from) {
        m_collisionFilterGroup = kFighter;
        m_collisionFilterMask = kWall | kFighter;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        if (r.m_hitCollisionObject == self) return 1;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(motion) >= 0) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const btCollisionObject* self;
    btVector3 motion;
};

// Every object a weapon's sweep meets on its way.
struct AllHitsSweep : btCollisionWorld::ConvexResultCallback {
    AllHitsSweep() {
        m_collisionFilterGroup = kWeapon;
        m_collisionFilterMask = kWall | kBody;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits.push_back(r.m_hitCollisionObject);
        return m_closestHitFraction;  // keep going: every hit counts
    }
    std::vector<const btCollisionObject*> hits;
};

// Our Slide: takes out of V what pushes into the surface N, and keeps a second bend in the crease
// of the two surfaces.
btVector3 Slide(btVector3 v, const btVector3& n, const btVector3* prev) {
    const btScalar into = v.dot(n);
    if (into < 0) v -= n * into;
    if (prev && v.dot(*prev) < -1e-6f) {
        btVector3 crease = prev->cross(n);
        const btScalar len = crease.length();
        if (len < 1e-5f) return btVector3(0, 0, 0);
        crease /= len;
        v = crease * v.dot(crease);
    }
    return v;
}

void BM_BulletTuned(benchmark::State& state) {
    const bool sweptWeapons = state.range(0) == 1;
    const bench::MatchScene scene;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.m_deferedcollide = true;
    btGhostPairCallback ghostCallback;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    world.setForceUpdateAllAabbs(false);

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    auto add = [&](btCollisionObject* o, btCollisionShape* s, const glm::vec3& pos, float yaw, int flags,
                   int group, int mask) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(ToBullet(pos));
        t.setRotation(btQuaternion(btVector3(0, 1, 0), glm::radians(yaw)));
        o->setCollisionShape(s);
        o->setWorldTransform(t);
        o->setCollisionFlags(flags);
        // Static objects sleep, so the collision pass never updates their bounds; moving ones stay awake.
        o->setActivationState((flags & btCollisionObject::CF_STATIC_OBJECT) ? ISLAND_SLEEPING
                                                                            : DISABLE_DEACTIVATION);
        world.addCollisionObject(o, group, mask);
        objects.emplace_back(o);
        return o;
    };
    const int staticSolid = btCollisionObject::CF_STATIC_OBJECT;
    const int staticSensor = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const int kinematic = btCollisionObject::CF_KINEMATIC_OBJECT;
    const int kinematicSensor =
        btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    for (const auto& w : scene.walls) {
        shapes.push_back(std::make_unique<btBoxShape>(ToBullet(w.size * 0.5f)));
        add(new btCollisionObject(), shapes.back().get(), w.center, w.yaw, staticSolid, kWall,
            kFighter | kWeapon);
    }
    auto* capsule = new btCapsuleShape(S::kFighterRadius, S::kFighterHeight - 2 * S::kFighterRadius);
    shapes.emplace_back(capsule);
    std::vector<btPairCachingGhostObject*> fighters;
    std::vector<btCollisionObject*> bodies;
    for (const auto& f : scene.fighters) {
        auto* ghost = new btPairCachingGhostObject();
        ghost->setUserIndex(static_cast<int>(fighters.size()) + 1);  // which fighter, for the overlap pass
        add(ghost, capsule, f.start + glm::vec3(0, 1, 0), 0, kinematic, kFighter,
            kWall | kFighter | kItem | kTrigger);
        fighters.push_back(ghost);
        // The body volume that weapons hit, following the fighter.
        bodies.push_back(add(new btCollisionObject(), capsule, f.start + glm::vec3(0, 1, 0), 0,
                             kinematicSensor, kBody, kWeapon));
    }
    auto* weaponShape = new btSphereShape(S::kWeaponRadius);
    shapes.emplace_back(weaponShape);
    std::vector<btCollisionObject*> weapons;
    for (int i = 0; i < S::kWeapons; ++i)
        weapons.push_back(
            add(new btCollisionObject(), weaponShape,
                scene.fighters[static_cast<size_t>(scene.Thrower(i, 0))].start + glm::vec3(0, 1, 0), 0,
                kinematicSensor, kWeapon, kWall | kBody));
    for (const auto& g : scene.gems) {
        shapes.push_back(std::make_unique<btSphereShape>(g.size.x));
        add(new btCollisionObject(), shapes.back().get(), g.center, 0, staticSensor, kItem, kFighter);
    }
    for (const auto& t : scene.triggers) {
        shapes.push_back(std::make_unique<btBoxShape>(ToBullet(t.size * 0.5f)));
        add(new btCollisionObject(), shapes.back().get(), t.center, 0, staticSensor, kTrigger, kFighter);
    }

    const int life = static_cast<int>(S::kWeaponLife / S::kDt);
    std::vector<bench::BulletPair> touching, now;
    std::vector<btVector3> push(fighters.size());
    AllHitsSweep sweep;
    int frame = 0, events = 0, rayHits = 0;
    world.performDiscreteCollisionDetection();
    for (auto _ : state) {
        ++frame;
        now.clear();
        // Fighters: at most three sweeps each, sliding along what they meet.
        for (int i = 0; i < S::kFighters; ++i) {
            btPairCachingGhostObject* ghost = fighters[static_cast<size_t>(i)];
            btTransform from = ghost->getWorldTransform(), to = from;
            btVector3 pos = from.getOrigin();
            const btVector3 motion = ToBullet(scene.Heading(i, frame) * (S::kWalkSpeed * S::kDt));
            btVector3 remaining = motion, prevNormal(0, 0, 0);
            bool hasPrev = false;
            for (int iter = 0; iter < 3 && remaining.length2() >= 1e-14f; ++iter) {
                from.setOrigin(pos);
                to.setOrigin(pos + remaining);
                SlideSweep hit(ghost, pos, pos + remaining);
                ghost->convexSweepTest(capsule, from, to, hit, 0);
                if (!hit.hasHit()) {
                    pos += remaining;
                    break;
                }
                // Stop the skin short of the surface, then slide the rest along it.
                const btScalar t =
                    std::max<btScalar>(0, hit.m_closestHitFraction - kSkin / remaining.length());
                pos += remaining * t;
                const btVector3 n = hit.m_hitNormalWorld;
                remaining = Slide(remaining * (1 - t), n, hasPrev ? &prevNormal : nullptr);
                if (remaining.dot(motion) < 0) remaining.setZero();
                prevNormal = n;
                hasPrev = true;
            }
            btTransform placed = ghost->getWorldTransform();
            placed.setOrigin(pos);
            ghost->setWorldTransform(placed);
            bodies[static_cast<size_t>(i)]->setWorldTransform(placed);
        }
        // Weapons: teleported, or swept from where they were with every hit on the way an enter.
        for (int w = 0; w < S::kWeapons; ++w) {
            btCollisionObject* o = weapons[static_cast<size_t>(w)];
            btTransform t = o->getWorldTransform();
            const btTransform start = t;
            if ((frame + w) % life == 0)
                t.setOrigin(
                    fighters[static_cast<size_t>(scene.Thrower(w, frame))]->getWorldTransform().getOrigin());
            else
                t.setOrigin(t.getOrigin() + ToBullet(scene.WeaponDir(w, frame) * (S::kWeaponSpeed * S::kDt)));
            if (sweptWeapons) {
                sweep.hits.clear();
                world.convexSweepTest(weaponShape, start, t, sweep);
                for (const btCollisionObject* h : sweep.hits) now.push_back(bench::PairOf(o, h));
            }
            o->setWorldTransform(t);
        }
        // One collision pass: bounds of what moved, pairs, manifolds.
        world.performDiscreteCollisionDetection();
        // Overlaps left after the slides are pushed out along the manifolds' normals, a wall
        // fully, another fighter by half.
        std::fill(push.begin(), push.end(), btVector3(0, 0, 0));
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            const btCollisionObject* a = pm->getBody0();
            const btCollisionObject* b = pm->getBody1();
            const bool fa = a->getUserIndex() > 0, fb = b->getUserIndex() > 0;
            if (!fa && !fb) continue;
            const btCollisionObject* other = fa ? b : a;
            if (other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) continue;
            const btScalar share = fa && fb ? 0.5f : 1.0f;
            for (int c = 0; c < pm->getNumContacts(); ++c) {
                const btManifoldPoint& cp = pm->getContactPoint(c);
                if (cp.getDistance() >= 0) continue;
                const btVector3 out = cp.m_normalWorldOnB * (-cp.getDistance() * share);  // moves A off B
                if (fa) push[static_cast<size_t>(a->getUserIndex() - 1)] += out;
                if (fb) push[static_cast<size_t>(b->getUserIndex() - 1)] -= out;
            }
        }
        for (size_t i = 0; i < fighters.size(); ++i) {
            if (push[i].isZero()) continue;
            btTransform t = fighters[i]->getWorldTransform();
            t.setOrigin(t.getOrigin() + push[i]);
            fighters[i]->setWorldTransform(t);
            bodies[i]->setWorldTransform(t);
        }
        // Enter events, one per pair.
        bench::TouchingPairs(dispatcher, now);
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        events += bench::CountEnters(now, touching);
        // Only what touches at the end of the frame is still touching at the next one.
        touching.clear();
        bench::TouchingPairs(dispatcher, touching);
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
        // The fighters' wall probes.
        for (int i = 0; i < S::kFighters; ++i) {
            const btVector3 from = fighters[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
            const glm::vec3 ahead = scene.Heading(i, frame);
            const glm::vec3 side = glm::normalize(ahead + glm::vec3(ahead.z, 0, -ahead.x));
            for (const glm::vec3& d : {ahead, side}) {
                const btVector3 to = from + ToBullet(d * S::kProbe);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                cb.m_collisionFilterGroup = kFighter;
                cb.m_collisionFilterMask = kWall;
                world.rayTest(from, to, cb);
                rayHits += cb.hasHit();
            }
        }
    }
    state.counters["events/frame"] = static_cast<double>(events) / frame;
    state.counters["rayHits/frame"] = static_cast<double>(rayHits) / frame;
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletTuned)
    ->ArgName("sweptWeapons")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(5);
}  // namespace

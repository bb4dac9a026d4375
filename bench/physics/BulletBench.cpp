// The first Bullet peer: fighters as btKinematicCharacterController actions inside a full dynamics
// world, the way Bullet's character controller is made to be used. Most of its time goes into the
// controllers; TunedBulletBench.cpp is the peer a Bullet expert would write for this scene.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <algorithm>
#include <memory>

#include "BulletCommon.h"
#include "MatchScene.h"

namespace {
using bench::ToBullet;
// Plays a fixed match scene in a Bullet world and times its frames. Each frame sets the fighters'
// walk directions, moves weapons and body volumes by hand, steps the world, counts newly touching
// pairs and casts two wall probes per fighter. The groups and masks decide which objects meet;
// Bullet needs both sides of a pair to accept each other. The world holds raw pointers to objects
// owned by the local vectors, so they are taken out of it before the function ends.
constexpr int kWall = bench::kWallGroup, kFighter = bench::kFighterGroup, kWeapon = bench::kWeaponGroup,
              kItem = bench::kItemGroup, kTrigger = bench::kTriggerGroup, kBody = bench::kBodyGroup;

void BM_BulletCharacterController(benchmark::State& state) {
    using S = bench::MatchScene;
    const bench::MatchScene scene;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    // Without this callback the fighters' ghost objects would not collect their overlapping pairs,
    // and the controllers would find nothing to collide with.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    // Takes ownership of the object but not of the shape, which may be shared and must already be
    // held in SHAPES. Yaw is in degrees. Objects are stored in the order of the calls, which the
    // frame loop relies on.
    auto add = [&](btCollisionObject* o, btCollisionShape* s, const glm::vec3& pos, float yaw, int group,
                   int mask) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(ToBullet(pos));
        t.setRotation(btQuaternion(btVector3(0, 1, 0), glm::radians(yaw)));
        o->setCollisionShape(s);
        o->setWorldTransform(t);
        world.addCollisionObject(o, group, mask);
        objects.emplace_back(o);
    };
    for (const auto& w : scene.walls) {
        // btBoxShape takes half extents, while the scene gives full sizes.
        shapes.push_back(std::make_unique<btBoxShape>(ToBullet(w.size * 0.5f)));
        add(new btCollisionObject(), shapes.back().get(), w.center, w.yaw, kWall, kFighter | kWeapon);
    }
    // Bullet's capsule height is the distance between the centres of its end spheres, so both
    // radii come off: a height of 2 with radius 0.5 leaves 1. Fighters and body volumes share this
    // shape.
    auto* capsule = new btCapsuleShape(S::kFighterRadius, S::kFighterHeight - 2 * S::kFighterRadius);
    shapes.emplace_back(capsule);
    std::vector<btPairCachingGhostObject*> fighters;
    for (const auto& f : scene.fighters) {
        auto* ghost = new btPairCachingGhostObject();
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        add(ghost, capsule, f.start + glm::vec3(0, 1, 0), 0, kFighter, kWall | kFighter | kItem | kTrigger);
        auto cc = std::make_unique<btKinematicCharacterController>(ghost, capsule, 0.05f, btVector3(0, 1, 0));
        cc->setGravity(btVector3(0, 0, 0));
        // As an action, the controller is run by stepSimulation; it needs no call of its own in
        // the loop.
        world.addAction(cc.get());
        controllers.push_back(std::move(cc));
        fighters.push_back(ghost);
        // The body volume that weapons hit, following the fighter.
        auto* body = new btGhostObject();
        body->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        add(body, capsule, f.start + glm::vec3(0, 1, 0), 0, kBody, kWeapon);
    }
    auto* weaponShape = new btSphereShape(S::kWeaponRadius);
    shapes.emplace_back(weaponShape);
    std::vector<btCollisionObject*> weapons;
    for (int i = 0; i < S::kWeapons; ++i) {
        auto* o = new btCollisionObject();
        o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Keeps the weapon active, since the dispatcher skips a pair in which neither object is
        // active.
        o->setActivationState(DISABLE_DEACTIVATION);
        add(o, weaponShape,
            scene.fighters[static_cast<size_t>(scene.Thrower(i, 0))].start + glm::vec3(0, 1, 0), 0, kWeapon,
            kWall | kBody);
        weapons.push_back(o);
    }
    for (const auto& g : scene.gems) {
        shapes.push_back(std::make_unique<btSphereShape>(g.size.x));
        auto* o = new btGhostObject();
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        add(o, shapes.back().get(), g.center, 0, kItem, kFighter);
    }
    for (const auto& t : scene.triggers) {
        shapes.push_back(std::make_unique<btBoxShape>(ToBullet(t.size * 0.5f)));
        auto* o = new btGhostObject();
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        add(o, shapes.back().get(), t.center, 0, kTrigger, kFighter);
    }
    // Bodies follow their fighters: object order is walls, then fighter/body pairs.
    const size_t firstFighter = scene.walls.size();

    // Weapon life in whole frames, rounded down. It must be at least 1, as the loop takes a
    // remainder by it.
    const int life = static_cast<int>(S::kWeaponLife / S::kDt);
    std::vector<bench::BulletPair> touching, now;
    int frame = 0, events = 0, rayHits = 0;
    // Steps once before the timing, so first-time work is not measured. Zero substeps makes Bullet
    // advance by exactly the given time in one step, here and in the loop.
    world.stepSimulation(S::kDt, 0);
    for (auto _ : state) {
        ++frame;
        // A walk direction is the displacement for one simulation step, hence speed times the step
        // time.
        for (int i = 0; i < S::kFighters; ++i)
            controllers[static_cast<size_t>(i)]->setWalkDirection(
                ToBullet(scene.Heading(i, frame) * (S::kWalkSpeed * S::kDt)));
        for (int w = 0; w < S::kWeapons; ++w) {
            btCollisionObject* o = weapons[static_cast<size_t>(w)];
            btTransform t = o->getWorldTransform();
            // Adding the weapon's index staggers the throws: with a life of 60, weapon 0 restarts
            // at frame 60 and weapon 1 at 59. Between throws a weapon moves on from where it was.
            if ((frame + w) % life == 0)
                t.setOrigin(
                    fighters[static_cast<size_t>(scene.Thrower(w, frame))]->getWorldTransform().getOrigin());
            else
                t.setOrigin(t.getOrigin() + ToBullet(scene.WeaponDir(w, frame) * (S::kWeaponSpeed * S::kDt)));
            o->setWorldTransform(t);
        }
        // Each fighter is stored just before its body, after the walls: with 10 walls, the bodies
        // are at 11, 13 and so on. They take the positions the fighters reached in the previous
        // step.
        for (int i = 0; i < S::kFighters; ++i)
            objects[firstFighter + static_cast<size_t>(i) * 2 + 1]->setWorldTransform(
                fighters[static_cast<size_t>(i)]->getWorldTransform());
        world.stepSimulation(S::kDt, 0);
        // Enter events, one per pair: touching pairs that did not touch at the last step.
        now.clear();
        bench::TouchingPairs(dispatcher, now);
        // unique drops only neighbouring duplicates, so the pairs are sorted first.
        std::sort(now.begin(), now.end());
        now.erase(std::unique(now.begin(), now.end()), now.end());
        // TOUCHING still holds the previous frame here, so the swap has to follow. It starts
        // empty, so in the first frame all pairs count as entered.
        events += bench::CountEnters(now, touching);
        touching.swap(now);
        for (int i = 0; i < S::kFighters; ++i) {
            const btVector3 from = fighters[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
            const glm::vec3 ahead = scene.Heading(i, frame);
            // Adds the heading and its perpendicular, giving a probe at 45 degrees: (0, 0, 1)
            // becomes about (0.71, 0, 0.71).
            const glm::vec3 side = glm::normalize(ahead + glm::vec3(ahead.z, 0, -ahead.x));
            for (const glm::vec3& d : {ahead, side}) {
                const btVector3 to = from + ToBullet(d * S::kProbe);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                // The ray passes as a fighter because walls accept that group, and its mask lets
                // it hit walls only, so the fighter's own capsule does not stop it.
                cb.m_collisionFilterGroup = kFighter;
                cb.m_collisionFilterMask = kWall;
                world.rayTest(from, to, cb);
                rayHits += cb.hasHit();
            }
        }
    }
    // FRAME counts the timed iterations, so both counters are averages per frame.
    state.counters["events/frame"] = static_cast<double>(events) / frame;
    state.counters["rayHits/frame"] = static_cast<double>(rayHits) / frame;
    // The vectors are destroyed before the world, as they were declared after it; removing their
    // contents now keeps it from holding dangling pointers.
    for (auto& cc : controllers) world.removeAction(cc.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletCharacterController)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
}  // namespace

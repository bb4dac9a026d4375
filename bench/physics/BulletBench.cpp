#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <algorithm>
#include <memory>

#include "MatchScene.h"

namespace {
// The game's layer filter as group masks, the same pairs our world's IgnoreLayerCollision leaves on:
// fighters meet walls, fighters, gems and triggers; weapons meet walls and the fighters' body volumes.
enum Group : int {
    kWall = 1 << 6,
    kFighter = 1 << 7,
    kWeapon = 1 << 8,
    kItem = 1 << 9,
    kTrigger = 1 << 10,
    kBody = 1 << 11
};

btVector3 V(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 G(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

void BM_Bullet(benchmark::State& state) {
    using S = bench::MatchScene;
    const bench::MatchScene scene;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostCallback;
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostCallback);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, 0));

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    auto add = [&](btCollisionObject* o, btCollisionShape* s, const glm::vec3& pos, float yaw, int group,
                   int mask) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(V(pos));
        t.setRotation(btQuaternion(btVector3(0, 1, 0), glm::radians(yaw)));
        o->setCollisionShape(s);
        o->setWorldTransform(t);
        world.addCollisionObject(o, group, mask);
        objects.emplace_back(o);
    };
    for (const auto& w : scene.walls) {
        shapes.push_back(std::make_unique<btBoxShape>(V(w.size * 0.5f)));
        add(new btCollisionObject(), shapes.back().get(), w.center, w.yaw, kWall, kFighter | kWeapon);
    }
    auto* capsule = new btCapsuleShape(S::kFighterRadius, S::kFighterHeight - 2 * S::kFighterRadius);
    shapes.emplace_back(capsule);
    std::vector<btPairCachingGhostObject*> fighters;
    for (const auto& f : scene.fighters) {
        auto* ghost = new btPairCachingGhostObject();
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        add(ghost, capsule, f.start + glm::vec3(0, 1, 0), 0, kFighter, kWall | kFighter | kItem | kTrigger);
        auto cc = std::make_unique<btKinematicCharacterController>(ghost, capsule, 0.05f, btVector3(0, 1, 0));
        cc->setGravity(btVector3(0, 0, 0));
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
        shapes.push_back(std::make_unique<btBoxShape>(V(t.size * 0.5f)));
        auto* o = new btGhostObject();
        o->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        add(o, shapes.back().get(), t.center, 0, kTrigger, kFighter);
    }
    // Bodies follow their fighters: object order is walls, then fighter/body pairs.
    const size_t firstFighter = scene.walls.size();

    const int life = static_cast<int>(S::kWeaponLife / S::kDt);
    std::vector<uint64_t> touching, now;
    int frame = 0, events = 0, rayHits = 0;
    world.stepSimulation(S::kDt, 0);
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < S::kFighters; ++i)
            controllers[static_cast<size_t>(i)]->setWalkDirection(
                V(scene.Heading(i, frame) * (S::kWalkSpeed * S::kDt)));
        for (int w = 0; w < S::kWeapons; ++w) {
            btCollisionObject* o = weapons[static_cast<size_t>(w)];
            btTransform t = o->getWorldTransform();
            if ((frame + w) % life == 0)
                t.setOrigin(
                    fighters[static_cast<size_t>(scene.Thrower(w, frame))]->getWorldTransform().getOrigin());
            else
                t.setOrigin(t.getOrigin() + V(scene.WeaponDir(w, frame) * (S::kWeaponSpeed * S::kDt)));
            o->setWorldTransform(t);
        }
        for (int i = 0; i < S::kFighters; ++i)
            objects[firstFighter + static_cast<size_t>(i) * 2 + 1]->setWorldTransform(
                fighters[static_cast<size_t>(i)]->getWorldTransform());
        world.stepSimulation(S::kDt, 0);
        // Enter events: touching pairs that did not touch at the last step.
        now.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            if (pm->getNumContacts() == 0) continue;
            const auto a = reinterpret_cast<uintptr_t>(pm->getBody0()),
                       b = reinterpret_cast<uintptr_t>(pm->getBody1());
            now.push_back((static_cast<uint64_t>(std::min(a, b)) << 32) ^ std::max(a, b));
        }
        std::sort(now.begin(), now.end());
        for (uint64_t k : now)
            if (!std::binary_search(touching.begin(), touching.end(), k)) ++events;
        touching.swap(now);
        for (int i = 0; i < S::kFighters; ++i) {
            const btVector3 from = fighters[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
            const glm::vec3 ahead = scene.Heading(i, frame);
            const glm::vec3 side = glm::normalize(ahead + glm::vec3(ahead.z, 0, -ahead.x));
            for (const glm::vec3& d : {ahead, side}) {
                const btVector3 to = from + V(d * S::kProbe);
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
    for (auto& cc : controllers) world.removeAction(cc.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
    (void)G;
}
BENCHMARK(BM_Bullet)->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5);
}  // namespace

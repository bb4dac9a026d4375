/*
 * Passes calls on to the one PhysicsWorld and holds settings shared by its steps and queries.
 * Queries first turn their trigger choice into a plain bool, so the world never sees UseGlobal.
 * Settings are read during each step or query, so a change applies from the next one.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Vec3 Physics::gravity{0, -9.81f, 0};
bool Physics::queriesHitTriggers = true;
bool Physics::autoSimulation = true;
float Physics::contactOffset = 0.02f;

namespace {
bool HitTriggers(QueryTriggerInteraction q) {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}
}  // namespace

void Physics::Install() {
    // While the frame hook lives this does nothing; a new hook also forgets which pairs touched.
    PhysicsWorld::Get().EnsureInstalled();
}

void Physics::Simulate(float deltaSeconds) {
    // Steps even with autoSimulation off, since only the frame hook checks it.
    PhysicsWorld::Get().Step(deltaSeconds);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      RaycastHit& hitInfo, QueryTriggerInteraction query) {
    // With no list to fill, the search can stop once no later cell can hold a nearer hit.
    return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, HitTriggers(query), hitInfo,
                                       nullptr);
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
    RaycastHit unused;
    return Raycast(origin, direction, maxDistance, layerMask, unused, query);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction query) {
    std::vector<RaycastHit> all;
    RaycastHit nearest;
    // Passing the list keeps the search going to maxDistance and sorts the hits; nearest is
    // dropped.
    PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, HitTriggers(query), nearest, &all);
    return all;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction query) {
    std::vector<Collider*> out;
    PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, HitTriggers(query), out);
    return out;
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // Layers outside 0 to 31 change nothing.
    PhysicsWorld::Get().SetIgnore(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return !PhysicsWorld::Get().LayersCollide(layer1, layer2);
}

}  // namespace engine

#pragma once
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;  // valid for the current call only
};

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

// The collision world's face. It steps once per frame before Start and Update; Install() hooks it
// into the frame loop (the first collider does so too, and again after World::Reset()).
class Physics {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast".
    static constexpr int DefaultRaycastLayers = ~(1 << 2);

    static void Install();
    // One step of DELTASECONDS by hand (tests, tools). The frame hook calls it with the scaled delta.
    static void Simulate(float deltaSeconds);

    // The nearest collider along the ray within MAXDISTANCE on LAYERMASK. A ray that starts inside a
    // collider does not see that collider. DIRECTION need not be unit length.
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                        RaycastHit& hitInfo,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const Vec3& origin, const Vec3& direction, float maxDistance = Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Colliders that overlap the sphere, in the order they entered the world.
    static std::vector<Collider*> OverlapSphere(
        const Vec3& center, float radius, int layerMask = ~0,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // Pairs of layers that never block or touch each other (queries are filtered by masks instead).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vec3 gravity;             // used by rigidbodies with useGravity
    static bool queriesHitTriggers;  // what UseGlobal means for queries
    static bool autoSimulation;      // false: the frame hook does nothing, tests call Simulate
    static float contactOffset;      // solids within this distance count as touching
};

}  // namespace engine

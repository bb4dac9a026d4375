#pragma once
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline bool HasFlag(CollisionFlags flags, CollisionFlags f) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(f)) != 0;
}

struct ControllerColliderHit {
    Ref<Collider> collider;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};  // out of the collider that was hit
    Vec3 moveDirection{0, 0, 0};
    float moveLength = 0;  // how far the controller still wanted to go
};

// A kinematic upright capsule moved by explicit displacements: Move sweeps it at once, slides along
// what it meets (up to three bends) and keeps a small skin from every solid collider. No gravity.
// It is itself a solid collider for everything else.
class CharacterController : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    float skinWidth = 0.01f;

    // Moves by DISPLACEMENT now; returns which sides touched something on the way.
    CollisionFlags Move(const Vec3& displacement);
    CollisionFlags collisionFlags() const { return flags; }
    bool isGrounded() const { return HasFlag(flags, CollisionFlags::Below); }
    Vec3 velocity() const { return lastVelocity; }
    // What the last Move touched, in order.
    const std::vector<ControllerColliderHit>& hits() const { return lastHits; }

    physics::WorldShape ComputeShape() const override;

protected:
    Vec4 ShapeParams() const override { return {radius, height, 0, 0}; }
    void OnEnable() override;
    void OnDisable() override;

private:
    CollisionFlags flags = CollisionFlags::None;
    Vec3 lastVelocity{0, 0, 0};
    std::vector<ControllerColliderHit> lastHits;
};

}  // namespace engine

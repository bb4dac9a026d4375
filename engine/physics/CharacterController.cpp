/*
 * Moves a character by explicit displacements and reports what it touched. Move lets the physics
 * world sweep, shifts the node by the result and stores flags, hits and velocity for the getters.
 */
#include "engine/physics/CharacterController.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

CollisionFlags CharacterController::Move(const Vec3& displacement) {
    // Cleared before the enabled check, so a disabled controller reports no stale contacts.
    lastHits.clear();
    flags = CollisionFlags::None;
    if (!isActiveAndEnabled()) return flags;
    const Vec3 moved = PhysicsWorld::Get().MoveController(*this, displacement, flags, lastHits);
    node().SetPosition(node().position() + moved);
    const float dt = Time::deltaTime();
    // Based on the distance really covered, so a blocked move reads slower than asked.
    lastVelocity = dt > 0 ? moved / dt : Vec3(0);
    return flags;
}

physics::WorldShape CharacterController::ComputeShape() const {
    const Mat4& m = node().localToWorldMatrix();
    const Vec3 c(m * Vec4(center, 1));
    const float sx = glm::length(Vec3(m[0])), sy = glm::length(Vec3(m[1])), sz = glm::length(Vec3(m[2]));
    // MakeCapsule raises the height to twice the radius: radius 0.5 at x scale 3 turns height 2
    // into 3.
    return physics::MakeCapsule(c, std::abs(radius) * std::max(sx, sz), std::abs(height) * sy);
}

void CharacterController::OnEnable() {
    Collider::OnEnable();
    lastHits.reserve(8);  // a move rarely touches more; its first moves then allocate nothing
    PhysicsWorld::Get().BodiesChanged();
}

void CharacterController::OnDisable() {
    Collider::OnDisable();
    PhysicsWorld::Get().BodiesChanged();
}

namespace {
const Registration<CharacterController> reg("CharacterController", [](FieldSet<CharacterController>& f) {
    Collider::CommonFieldsOf(f, false);
    f.Field("radius", &CharacterController::radius);
    f.Field("height", &CharacterController::height);
    f.Field("skinWidth", &CharacterController::skinWidth);
});
}  // namespace

}  // namespace engine

/*
 * Turns forces into velocity at once or into acceleration held for later, and keeps the body
 * registered with the physics world exactly between OnEnable and OnDisable. The position is not
 * stored here: it is read from and written to the node.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    // Zero or negative mass gives 0, so Force and Impulse do nothing while the other two modes,
    // which ignore mass, still act. With mass 2, an impulse of 6 adds 3 to the velocity.
    const float invMass = mass > 0 ? 1.0f / mass : 0.0f;
    switch (mode) {
        case ForceMode::Force:
            pendingAcceleration += force * invMass;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            velocity += force * invMass;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::MovePosition(const Vec3& p) {
    node().SetPosition(p);
}
Vec3 Rigidbody::position() const {
    return node().position();
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}
void Rigidbody::OnDisable() {
    PhysicsWorld::Get().Remove(*this);
}

namespace {
const Registration<Rigidbody> reg("Rigidbody", [](FieldSet<Rigidbody>& f) {
    f.Field("velocity", &Rigidbody::velocity);
    f.Field("mass", &Rigidbody::mass);
    f.Field("drag", &Rigidbody::drag);
    f.Field("useGravity", &Rigidbody::useGravity);
    f.Field("isKinematic", &Rigidbody::isKinematic);
});
}  // namespace

}  // namespace engine

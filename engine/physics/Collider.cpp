/*
 * Turns a node's transform and a collider's local values into an upright world shape, and ties
 * being enabled to membership in the physics world. Box, sphere and capsule share one placement
 * step, then each applies scale in its own way. The registrations at the end expose the fields by
 * name.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {
namespace {
// World placement of a collider: its centre, the node's scale along each local axis and the
// heading of its local z axis on the ground plane.
struct Placement {
    Vec3 center;
    Vec3 scale;
    Vec2 axisZ;
};

// The matrix columns are the scaled local axes, so their lengths give the scale. Pitch and roll
// are dropped: only the heading of z survives, brought back to unit length.
Placement Place(const Node& node, const Vec3& localCenter) {
    const Mat4& m = node.localToWorldMatrix();
    Placement p;
    p.center = Vec3(m * Vec4(localCenter, 1));
    const Vec3 cx(m[0]), cy(m[1]), cz(m[2]);
    p.scale = {glm::length(cx), glm::length(cy), glm::length(cz)};
    Vec2 z(cz.x, cz.z);
    float len = glm::length(z);
    if (len < 1e-6f) {
        // Looking straight up or down: take the heading from the local x axis instead.
        const Vec2 x(cx.x, cx.z);
        const float lx = glm::length(x);
        // A quarter turn of x gives z: x along (1, 0) yields (0, 1). If x has no ground direction
        // either, a fixed heading avoids dividing by zero.
        z = lx > 1e-6f ? Vec2(-x.y, x.x) / lx : Vec2(0, 1);
    } else {
        z /= len;
    }
    p.axisZ = z;
    return p;
}
}  // namespace

Rigidbody* Collider::attachedRigidbody() const {
    return node().GetComponentInParent<Rigidbody>();
}

physics::WorldShape Collider::worldShape() const {
    // Outside the world the slot is -1 and there is no stored copy, so the shape is computed
    // afresh.
    return slot >= 0 ? PhysicsWorld::Get().ShapeOf(*this) : ComputeShape();
}

void Collider::Awake() {
    if (!enabledOnLoad) SetEnabled(false);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}
void Collider::OnDisable() {
    PhysicsWorld::Get().Remove(*this);
}

physics::WorldShape BoxCollider::ComputeShape() const {
    const Placement p = Place(node(), center);
    physics::WorldShape s;
    s.kind = physics::ShapeKind::Box;
    s.center = {p.center.x, p.center.z};
    s.centerY = p.center.y;
    // The absolute value keeps yMin at or below yMax for negative sizes; size 2 at scale 3 gives
    // half 3.
    const Vec3 half = glm::abs(size * p.scale) * 0.5f;
    s.halfHeight = half.y;
    s.yMin = p.center.y - half.y;
    s.yMax = p.center.y + half.y;
    s.half = {half.x, half.z};
    s.axisZ = p.axisZ;
    s.axisX = {p.axisZ.y, -p.axisZ.x};
    s.UpdateBounds();
    return s;
}

physics::WorldShape SphereCollider::ComputeShape() const {
    const Placement p = Place(node(), center);
    // A sphere cannot stretch, so the largest axis scale wins: scales 1, 2, 3 turn radius 0.5 into
    // 1.5.
    const float scale = std::max(p.scale.x, std::max(p.scale.y, p.scale.z));
    return physics::MakeSphere(p.center, std::abs(radius) * scale);
}

physics::WorldShape CapsuleCollider::ComputeShape() const {
    const Placement p = Place(node(), center);
    // The cross-section stays round, so the wider ground axis sets the radius while y scales only
    // the height.
    const float r = std::abs(radius) * std::max(p.scale.x, p.scale.z);
    return physics::MakeCapsule(p.center, r, std::abs(height) * p.scale.y);
}

Node* Collision::node() const {
    return collider ? &collider->node() : nullptr;
}

namespace {
const Registration<BoxCollider> boxReg("BoxCollider", [](FieldSet<BoxCollider>& f) {
    Collider::CommonFieldsOf(f);
    f.Field("size", &BoxCollider::size);
});
const Registration<SphereCollider> sphereReg("SphereCollider", [](FieldSet<SphereCollider>& f) {
    Collider::CommonFieldsOf(f);
    f.Field("radius", &SphereCollider::radius);
});
const Registration<CapsuleCollider> capsuleReg("CapsuleCollider", [](FieldSet<CapsuleCollider>& f) {
    Collider::CommonFieldsOf(f);
    f.Field("radius", &CapsuleCollider::radius);
    f.Field("height", &CapsuleCollider::height);
});
}  // namespace

}  // namespace engine

#pragma once
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"
#include "engine/physics/Geometry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// A volume in the collision world. Solid colliders block character controllers and moving
// rigidbodies and report OnCollisionEnter; triggers only report OnTriggerEnter. Both go to the
// components of the collider's node (and of its rigidbody's node when that is another node).
// A collider holds its shape values and settings; the world keeps everything it derives from
// them in a record of its own (physics::ColliderProxy).
class Collider : public Component {
public:
    Vec3 center{0, 0, 0};  // in the node's local space
    bool isTrigger = false;

    // The rigidbody this collider moves with: on its node or the nearest parent.
    Rigidbody* attachedRigidbody() const;
    // The world shape for the node's current pose (the world's own copy while it is in the world).
    physics::WorldShape worldShape() const;
    // The shape for the node's current pose, computed now.
    virtual physics::WorldShape ComputeShape() const = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

public:
    // Registers the fields every collider has ("center", "isTrigger", "enabled").
    template <class T>
    static void CommonFieldsOf(FieldSet<T>& f, bool withTrigger = true) {
        f.template Field<Vec3>("center", &T::center);
        if (withTrigger) f.template Field<bool>("isTrigger", &T::isTrigger);
        f.template Field<bool>("enabled", &T::enabledOnLoad);
    }

protected:
    // Local-space shape values: when they and the node's pose are unchanged the shape is too.
    virtual Vec4 ShapeParams() const = 0;

    bool enabledOnLoad = true;  // the template's "enabled"

private:
    friend class PhysicsWorld;
    int slot = -1;  // the world's slot for it, -1 when it is not in the world
};

}  // namespace engine

#pragma once
#include <cstdint>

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
class Collider : public Component {
public:
    Vec3 center{0, 0, 0};  // in the node's local space
    bool isTrigger = false;

    // The rigidbody this collider moves with: on its node or the nearest parent.
    Rigidbody* attachedRigidbody() const;
    // The world shape as of the last step or query (2.5D: outline plus height range).
    const physics::WorldShape& worldShape() const { return liveShape; }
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
    int slot = -1;        // index in the world's collider list, -1 when not in the world
    uint32_t serial = 0;  // order of entering the world; orders events
    physics::WorldShape liveShape;
    physics::WorldShape stepShape;  // the shape at the last step: where the next sweep starts
    bool hasShape = false;
    uint32_t cachedVersion = 0;
    uint32_t shapeVersion = 0;      // bumped whenever liveShape is recomputed
    uint32_t stepShapeVersion = 0;  // shapeVersion when stepShape was taken
    Vec3 cachedCenter{0, 0, 0};
    Vec4 cachedParams{0, 0, 0, 0};
    Vec3 cachedAxes[3] = {};  // the node's world axes (rotation and scale) the shape was made for
    // The node's root and the node's layout version the shape was made for: while the layout
    // stays, only the root moved and the shape's centre keeps its offset from it.
    const Node* root = nullptr;  // nullptr: not known
    uint32_t cachedLayout = 0;
    Vec3 rootOffset{0, 0, 0};
    // Who this collider moves with, cached until rigidbodies or controllers come and go.
    Rigidbody* body = nullptr;
    Node* bodyNode = nullptr;  // node of the rigidbody or character controller it belongs to
    Node* cachedParent = nullptr;
    uint32_t bodyEpoch = 0;
    bool moved = false;
    bool stepped = false;  // has been through a step, so stepShape is meaningful
    uint32_t queryStamp = 0;
    // Broadphase bookkeeping: colliders that stay put live in the world's still grid.
    uint32_t lastMoveStep = 0;  // the world's step count when it last moved
    int stepLayer = -1;         // layer and kind as the pair search last saw them
    bool stepTrigger = false;
    bool inStillGrid = false;   // its node is watched while it is
    bool stillAwake = false;    // in the still grid, but its node or shape changed since the step
    uint32_t stillLayerBit = 0;
    physics::Aabb2 stillBounds;
};

}  // namespace engine

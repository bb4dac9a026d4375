#pragma once
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Geometry.h"

namespace engine {
class Collider;
}

namespace engine::physics {

// What the collision world keeps of one collider between steps, in the world's slot for it. The
// collider itself holds only its shape values and settings (and the number of its slot); every
// cache the world builds from them lives here. docs/physics.md says when each field goes stale
// and who brings it up to date.
struct ColliderProxy {
    Collider* collider = nullptr;  // registered while enabled; nullptr once it left, until compaction
    uint32_t serial = 0;           // order of entering the world: orders pairs, events and query results
    int nextOnNode = -1;           // the next slot whose collider sits on the same node, -1 at the end

    // Change tracking, beside nextOnNode: the change hook reads and writes only these. The node
    // reports every change of pose, parent or layer; so does the world itself when it finds new
    // shape values.
    bool changed = false;    // since the last step looked at it: the step must look again
    bool queued = false;     // on a queue of the world: the grids do not yet know where it is now
    int8_t queuedLayer = 0;  // the layer whose queue it is on

    // The shape. liveShape is the shape for the node's pose of poseVersion and the collider's shape
    // values of center and params; axes, layout and rootOffset let a pose that only moved be
    // placed without the full computation.
    WorldShape liveShape;
    WorldShape stepShape;  // the shape at the last step it moved in: where its next sweep starts
    bool hasShape = false;
    bool stepped = false;  // has been through a step, so stepShape and the step facts below mean something
    uint32_t shapeVersion = 0;      // bumped whenever liveShape changes
    uint32_t stepShapeVersion = 0;  // shapeVersion when stepShape was taken
    uint32_t poseVersion = 0;       // the node's transform version liveShape was made for
    uint32_t layout = 0;            // the node's layout version that rootOffset holds for
    Vec3 rootOffset{0, 0, 0};       // the shape's centre less its root node's position
    Vec3 center{0, 0, 0};           // the collider's centre and shape values liveShape was made for
    Vec4 params{0, 0, 0, 0};
    Vec3 axes[3] = {};  // the node's world axes (rotation and scale) liveShape was made for

    // The body it moves with: the nearest rigidbody above it, else the nearest character
    // controller. Good while bodyEpoch is the world's and chain is the key of its node's ancestors.
    uint32_t bodyEpoch = 0;
    uint64_t chain = 0;
    int bodyId = 0;     // instance id of the body's node; 0 for none
    int bodySlot = -1;  // the rigidbody's index in the world's list when it is in the world

    // As the last pair search saw it: a change of any of these counts as a move.
    int stepLayer = -1;
    bool stepTrigger = false;
    int stepBodyId = 0;
    uint32_t lastMoveStep = 0;  // the world's step count when it last counted as moved

    // In the still grid: under these bounds and this layer bit.
    bool inStillGrid = false;
    uint32_t stillLayerBit = 0;
    Aabb2 stillBounds;
};

}  // namespace engine::physics

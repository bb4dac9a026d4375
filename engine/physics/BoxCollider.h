#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box turned only about the vertical axis (tilt of the node is ignored), size in local units.
class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};

    physics::WorldShape ComputeShape() const override;

protected:
    Vec4 ShapeParams() const override { return {size, 0}; }
};

}  // namespace engine

#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An upright capsule: total height including the two rounded ends, at least twice the radius.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;

    physics::WorldShape ComputeShape() const override;

protected:
    Vec4 ShapeParams() const override { return {radius, height, 0, 0}; }
};

}  // namespace engine

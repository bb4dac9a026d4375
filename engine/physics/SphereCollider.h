/*
 * A collider sized by one radius, which travels as the first of four shape parameters.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    physics::WorldShape ComputeShape() const override;

protected:
    Vec4 ShapeParams() const override { return {radius, 0, 0, 0}; }
};

}  // namespace engine

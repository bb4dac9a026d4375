#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Gives its rigid body one push when it starts.
class InitForce : public engine::Component {
public:
    engine::Vec3 force{0, 0, 0};

protected:
    void Start() override;
};

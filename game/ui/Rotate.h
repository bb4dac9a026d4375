#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// A spinner: turns its node about the vertical axis at 100 degrees per second of game time.
class Rotate : public engine::Component {
public:
    engine::Vec3 angle{0, 0, 0};

    void Start() override;
    void Update() override;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "game/input/MobileInputController.h"

// A stand-alone test mover: walks its character straight from the keyboard axes (or the left
// stick) and turns it smoothly toward the right stick. Review scenes use it to try a model's
// walk without a match.
class CharacterMovement : public engine::Component {
public:
    // Designer settings.
    float speed = 5;
    float turnSmoothTime = 0.2f;  // seconds
    engine::Ref<engine::CharacterController> controller;
    engine::Ref<engine::Node> upperBody, lowerBody;  // not used
    engine::Ref<MobileInputController> m_inpul_left, m_inpul_Right;
    bool PC = true;  // the keyboard axes instead of the left stick

    float rotAngle = 0;  // the yaw it turns toward
    engine::Vec3 forward{0, 0, 1};
    float turnnSmoothVelocity = 0;
    float inputHorizontal = 0, inputVertical = 0;  // not used

protected:
    void Update() override;
};

/*
 * Moves a character controller, or the node itself when there is none, from the input axes each
 * frame, then turns the node toward the right stick. The move is applied before the right stick is
 * looked at, so a resting right stick holds back only the turn. The turn goes through
 * PlayCameraController::SmoothDamp, whose velocity this component keeps between frames.
 */
#include "game/input/CharacterMovement.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/input/PlayCameraController.h"

namespace {
const engine::Registration<CharacterMovement> registration("CharacterMovement", [](auto& f) {
    f.Field("speed", &CharacterMovement::speed)
        .Field("turnSmoothTime", &CharacterMovement::turnSmoothTime)
        .Field("controller", &CharacterMovement::controller)
        .Field("upperBody", &CharacterMovement::upperBody)
        .Field("lowerBody", &CharacterMovement::lowerBody)
        .Field("m_inpul_left", &CharacterMovement::m_inpul_left)
        .Field("m_inpul_Right", &CharacterMovement::m_inpul_Right)
        .Field("PC", &CharacterMovement::PC);
});

// The shortest signed turn from A to B in degrees, -180..180.
float DeltaAngle(float a, float b) {
    // fmod keeps the sign of b - a and stays inside -360..360, so one correction is enough: from
    // 350 to 10 gives -340, then 20.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
}  // namespace

void CharacterMovement::Update() {
    const float dt = engine::Time::deltaTime();
    float h = 0, v = 0;
    if (PC) {
        h = engine::Input::GetAxisRaw("Horizontal");
        v = engine::Input::GetAxisRaw("Vertical");
    } else if (MobileInputController* left = m_inpul_left.get()) {
        h = left->Horizontal;
        v = left->Vertical;
    }
    const engine::Vec3 step = engine::Vec3(h, 0, v) * dt * speed;
    if (engine::CharacterController* mover = controller.get())
        mover->Move(step);
    else
        node().Translate(step);

    MobileInputController* right = m_inpul_Right.get();
    if (!right || right->Horizontal == 0 || right->Vertical == 0) return;
    // Heading 0 is +z and 90 is +x.
    rotAngle = glm::degrees(std::atan2(right->Horizontal, right->Vertical));
    engine::Vec3 euler = node().eulerAngles();
    // The target is given relative to the current yaw so the smoothing takes the short way round:
    // at yaw 350 with heading 10 it is 370, not 10.
    const float target = euler.y + DeltaAngle(euler.y, rotAngle);
    euler.y = PlayCameraController::SmoothDamp(euler.y, target, turnnSmoothVelocity, turnSmoothTime, dt);
    node().SetEulerAngles(euler);
}

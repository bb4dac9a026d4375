#pragma once
#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"
#include "game/input/IControlTarget.h"

enum class ControlMode : int { touch = 0, pad = 1 };

// The match controls. For now the control-mode choice and the enable switch the lobby and the
// start-up sequence use; the sticks and touch handling come with the controls work.
class PlayController : public SceneSingleton<PlayController> {
public:
    void OnSelectPadMode() { controlMode = ControlMode::pad; }
    void OnSelectTouchMode() { controlMode = ControlMode::touch; }
    void SetEnable(bool enable) { controlEnable = enable; }
    ControlMode GetControlMode() const { return controlMode; }
    // FIXME: placeholders for the match and the fighter; the controls work fills them.
    // The fighter the sticks steer (none between matches).
    void SetCharacter(IControlTarget* character) { target.Reset(character); }
    // Releases both sticks and the attack button.
    void Stop() {}
    // The attack button's reload gauge: FILL is the share of the reload still to run.
    void RightPadState(float fill) { (void)fill; }

    ControlMode controlMode = ControlMode::pad;
    bool controlEnable = false;
    engine::Ref<IControlTarget> target;
};

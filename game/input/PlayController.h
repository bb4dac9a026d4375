#pragma once
#include "game/core/SceneSingleton.h"

enum class ControlMode : int { touch = 0, pad = 1 };

// The match controls. For now the control-mode choice and the enable switch the lobby and the
// start-up sequence use; the sticks and touch handling come with the controls work.
class PlayController : public SceneSingleton<PlayController> {
public:
    void OnSelectPadMode() { controlMode = ControlMode::pad; }
    void OnSelectTouchMode() { controlMode = ControlMode::touch; }
    void SetEnable(bool enable) { controlEnable = enable; }
    ControlMode GetControlMode() const { return controlMode; }

    ControlMode controlMode = ControlMode::pad;
    bool controlEnable = false;
};

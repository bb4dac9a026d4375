#pragma once
#include "engine/core/Component.h"
#include "game/ui/UIMessage.h"

// The in-match HUD. The shell switches it on and off; its widgets come with the match screen.
class UIPlay : public engine::Component {
public:
    void InitUI() {}
    void ResetPlayUI() {}
    void InitPlay() {}
    void ProcessMessage(const UIMessage&) {}
};

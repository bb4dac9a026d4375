#pragma once
#include "game/ui/UIPopup.h"

// The stage choice of the lobby's start button.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_StageSelect : public UIPopup {
public:
    void Open() {}
    void InitList() {}
};

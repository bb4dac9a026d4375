#pragma once
#include "game/ui/UIPopup.h"

// The stage choice of the lobby's start button.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_StageSelect : public UIPopup {
public:
    void Open() {}
    void InitList() {}
};

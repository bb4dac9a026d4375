#pragma once
#include "game/ui/UIPopup.h"

// The nickname editor.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_ChangeNickName : public UIPopup {
public:
    void Open() {}
};

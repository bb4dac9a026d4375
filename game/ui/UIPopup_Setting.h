#pragma once
#include "game/ui/UIPopup.h"

// Sound, notifications, language and the other settings.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_Setting : public UIPopup {
public:
    void Open() {}
};

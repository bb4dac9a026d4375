#pragma once
#include "game/ui/UIPopup.h"

// Sound, notifications, language and the other settings.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_Setting : public UIPopup {
public:
    void Open() {}
};

#pragma once
#include "game/ui/UIPopup.h"

// The in-app shop.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_Shop : public UIPopup {
public:
    void Open() {}
    void InitList() {}
};

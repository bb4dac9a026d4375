#pragma once
#include "game/ui/UIPopup.h"

// The in-app shop.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_Shop : public UIPopup {
public:
    void Open() {}
    void InitList() {}
};

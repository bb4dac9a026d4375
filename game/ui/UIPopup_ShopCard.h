#pragma once
#include "game/ui/UIPopup.h"

// The card shop.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_ShopCard : public UIPopup {
public:
    void Open() {}
    void InitList() {}
};

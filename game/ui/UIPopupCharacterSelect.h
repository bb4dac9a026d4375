#pragma once
#include "game/ui/UIPopup.h"

// Fighter choice and upgrade. popupType 2 is the forced choice without a close button.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopupCharacterSelect : public UIPopup {
public:
    void Open(int type, int selectCharacterNo) {
        popupType = type;
        selectNo = selectCharacterNo;
    }
    void InitList() {}

    int popupType = 0;
    int selectNo = -1;
};

#pragma once
#include "game/ui/UIPopup.h"

// Fighter choice and upgrade. popupType 2 is the forced choice without a close button.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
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

#pragma once
#include "game/data/ChestDraw.h"
#include "game/ui/UIPopup.h"

// The chest opening: reward cards to pick from. The lobby's chest box is hidden while it is open.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_ChestOpen : public UIPopup {
public:
    void Open(const FindChestList& reward);
    void ClosePopup() override;

    FindChestList rewardList;
};

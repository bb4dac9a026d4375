#pragma once
#include "game/data/ChestDraw.h"
#include "game/ui/UIPopup.h"

// The chest opening: reward cards to pick from. The lobby's chest box is hidden while it is open.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_ChestOpen : public UIPopup {
public:
    void Open(const FindChestList& reward);
    void ClosePopup() override;

    FindChestList rewardList;
};

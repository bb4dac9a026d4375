#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// A rewarded-video offer of the town healer or the ability trainer.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_RewardAds : public UIPopup {
public:
    void Open(int offerType, std::function<void(int)> callback) {
        type = offerType;
        callbackResult = std::move(callback);
    }

    int type = 0;
    std::function<void(int)> callbackResult;
};

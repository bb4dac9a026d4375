#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// A rewarded-video offer of the town healer or the ability trainer.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_RewardAds : public UIPopup {
public:
    void Open(int offerType, std::function<void(int)> callback) {
        type = offerType;
        callbackResult = std::move(callback);
    }

    int type = 0;
    std::function<void(int)> callbackResult;
};

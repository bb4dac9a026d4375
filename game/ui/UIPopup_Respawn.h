#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// The respawn offer after the player's fighter died.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_Respawn : public UIPopup {
public:
    void Open(int offerType, int offerAmount, std::function<void(int)> callback) {
        type = offerType;
        amount = offerAmount;
        callbackResult = std::move(callback);
    }

    int type = 0;
    int amount = 0;
    std::function<void(int)> callbackResult;
};

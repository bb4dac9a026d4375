#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// The respawn offer after the player's fighter died.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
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

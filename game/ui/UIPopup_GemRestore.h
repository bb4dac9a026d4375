#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// An offer to restore gems.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_GemRestore : public UIPopup {
public:
    void Open(int gemAmount, std::function<void(int)> callback) {
        amount = gemAmount;
        callbackResult = std::move(callback);
    }

    int amount = 0;
    std::function<void(int)> callbackResult;
};

#pragma once
#include <functional>

#include "game/ui/UIPopup.h"

// An offer to restore gems.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_GemRestore : public UIPopup {
public:
    void Open(int gemAmount, std::function<void(int)> callback) {
        amount = gemAmount;
        callbackResult = std::move(callback);
    }

    int amount = 0;
    std::function<void(int)> callbackResult;
};

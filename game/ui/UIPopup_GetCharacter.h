#pragma once
#include <functional>
#include <utility>

#include "game/ui/UIPopup.h"

// The new-fighter announcement; FINISH runs when it closes.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_GetCharacter : public UIPopup {
public:
    void Open(int no, std::function<void(int)> finish) {
        characterNo = no;
        onFinish = std::move(finish);
    }
    // Closed by its button only (the back key leaves it open); FINISH runs once it is off the stack.
    void OnClosePopup() override {
        auto cb = std::exchange(onFinish, nullptr);
        UIPopup::OnClosePopup();
        if (cb) cb(1);
    }

    int characterNo = 0;
    std::function<void(int)> onFinish;
};

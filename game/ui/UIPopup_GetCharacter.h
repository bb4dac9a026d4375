#pragma once
#include <functional>
#include <utility>

#include "game/ui/UIPopup.h"

// The new-fighter announcement; FINISH runs when it closes.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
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

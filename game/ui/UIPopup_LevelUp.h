#pragma once
#include <functional>
#include <utility>

#include "game/ui/UIPopup.h"

// The grade-up announcement after a match.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_LevelUp : public UIPopup {
public:
    void SetInfo(int grade, bool isReward, std::function<void()> closePopup) {
        shownGrade = grade;
        reward = isReward;
        onClose = std::move(closePopup);
    }
    void ClosePopup() override {
        if (auto cb = std::exchange(onClose, nullptr)) cb();
    }

    int shownGrade = 0;
    bool reward = false;
    std::function<void()> onClose;
};

#pragma once
#include <functional>
#include <utility>

#include "game/ui/UIPopup.h"

// The grade-up announcement after a match.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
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

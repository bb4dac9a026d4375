#pragma once
#include <functional>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopup.h"

// The grade-up announcement after a match: the new grade with its badge, and either an OK button
// or, when the grade unlocked fighters, a button that goes on to them. The close callback runs
// once the popup is off the stack (or as it leaves, when the back key closed it).
class UIPopup_LevelUp : public UIPopup {
public:
    void SetInfo(int grade, bool isReward, std::function<void()> closePopup);
    void OnClose();
    void ClosePopup() override;

    engine::Ref<engine::Node> buttonOK;
    engine::Ref<engine::Node> buttonReward;
    engine::Ref<engine::ui::Text> gradeText;
    engine::Ref<engine::ui::Image> LevelGrade;
    engine::Ref<engine::ui::Image> LevelGradeSub;
    std::function<void()> closed;

    int shownGrade = 0;
    bool reward = false;

    void Awake() override;
};

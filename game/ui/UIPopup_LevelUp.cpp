/*
 * Shows the new grade and sees to it that the close callback runs once, however the popup closes.
 * SetInfo stores the callback; OnClose and ClosePopup each take it out of the closed field before
 * calling it, so whichever comes first gets it and the other finds nothing.
 */
#include "game/ui/UIPopup_LevelUp.h"

#include <string>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "game/core/NodeHelpers.h"
#include "game/ui/UIConfig.h"

namespace {
const engine::Registration<UIPopup_LevelUp> registration("UIPopup_LevelUp", [](auto& f) {
    RegisterPopupFields<UIPopup_LevelUp>(f);
    f.Field("buttonOK", &UIPopup_LevelUp::buttonOK)
        .Field("buttonReward", &UIPopup_LevelUp::buttonReward)
        .Field("gradeText", &UIPopup_LevelUp::gradeText)
        .Field("LevelGrade", &UIPopup_LevelUp::LevelGrade)
        .Field("LevelGradeSub", &UIPopup_LevelUp::LevelGradeSub);
});
}  // namespace

void UIPopup_LevelUp::Awake() {
    UIPopup::Awake();
    // Both buttons do the same thing, as SetInfo shows just one of them. The Button may sit on the
    // holder itself or on one of its children.
    for (const auto* holder : {&buttonOK, &buttonReward}) {
        if (!*holder) continue;
        auto* button = (*holder)->GetComponent<engine::ui::Button>();
        if (!button) button = (*holder)->GetComponentInChildren<engine::ui::Button>(true);
        WireTo<UIPopup_LevelUp>(engine::Ref<engine::ui::Button>(button), &UIPopup_LevelUp::OnClose);
    }
}

void UIPopup_LevelUp::SetInfo(int grade, bool isReward, std::function<void()> closePopup) {
    shownGrade = grade;
    reward = isReward;
    if (gradeText) gradeText->SetText(std::to_string(grade));
    SetActive(buttonReward, isReward);
    SetActive(buttonOK, !isReward);
    if (UIConfig* config = UIConfig::instance())
        config->SetGradeIcon(LevelGrade.get(), LevelGradeSub.get(), grade);
    closed = std::move(closePopup);
}

void UIPopup_LevelUp::OnClose() {
    PlayClick();
    // Taken before OnClosePopup, or ClosePopup would find it and run it while the popup is still
    // leaving.
    auto cb = std::exchange(closed, nullptr);
    OnClosePopup();
    if (cb) cb();
}

void UIPopup_LevelUp::ClosePopup() {
    // Closed another way (the back key): what follows the announcement still follows.
    if (auto cb = std::exchange(closed, nullptr)) cb();
}

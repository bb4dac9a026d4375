#pragma once
#include <functional>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopupOffer.h"

// An offer to restore gems for a rewarded video. The answer: 1 after a watched video (the popup
// closes), 0 when the video failed (the popup stays), -1 when declined.
class UIPopup_GemRestore : public UIPopupOffer {
public:
    void Open(int gemAmount, std::function<void(int)> callback);
    void OnOK();
    void OnCancel();
    void OnClosePopup() override;

    engine::Ref<engine::ui::Text> gemAmount;
    engine::Ref<engine::ui::Button> buttonOK;
    engine::Ref<engine::ui::Button> buttonCancel;
    int amount = 0;

    void Awake() override;

private:
    bool showingAds = false;
};

#pragma once
#include <functional>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopupOffer.h"

// A rewarded-video offer of the town: type 1 the healer (full HP), type 2 the ability trainer
// (one more skill). The answer: 1 after a watched video (the popup closes), 0 when the video
// failed (the popup stays), -1 when declined.
class UIPopup_RewardAds : public UIPopupOffer {
public:
    static constexpr int kHealerWord = 3001;
    static constexpr int kTrainerWord = 3002;
    static constexpr int kHealerTitle = 3003;
    static constexpr int kTrainerTitle = 3004;

    void Open(int offerType, std::function<void(int)> callback);
    void OnShowAds();
    void OnCancel();
    // The panel's close button declines, as Cancel does.
    void OnClosePopup() override;

    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> rewardDesc;
    engine::Ref<engine::Node> iconHeal;
    engine::Ref<engine::Node> iconAbility;
    engine::Ref<engine::ui::Button> buttonShowAds;
    engine::Ref<engine::ui::Button> buttonCancel;
    int type = 0;

    bool IsShowingAds() const { return showingAds; }

    void Awake() override;

private:
    bool showingAds = false;
};

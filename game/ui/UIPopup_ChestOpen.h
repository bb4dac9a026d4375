#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/ChestDraw.h"
#include "game/ui/UIItem_ChestReward.h"
#include "game/ui/UIMessage.h"
#include "game/ui/UIPopup.h"

// The chest opening: the drawn rewards lie face down; the player turns over as many as the chest
// allows, each paying at once, and may watch a rewarded video for one more. The back key does not
// close it; the skip button does once the free picks are used, and the popup closes by itself
// after the extra pick. The lobby's chest box is hidden while it is open.
class UIPopup_ChestOpen : public UIPopup {
public:
    void Open(const FindChestList& reward);
    void ProcessMessage(const UIMessage& message);
    void SelectItem(int index);
    // The extra-pick button: a rewarded video for one more pick.
    void OnShowAds();
    // The skip button.
    void OnClose();
    void ClosePopup() override;

    engine::Ref<engine::Node> goods;
    engine::Ref<engine::Node> itemParent;
    engine::Ref<engine::Node> buttonSkip;
    engine::Ref<engine::Node> buttonAds;
    engine::Ref<engine::ui::Text> textOpenCount;
    engine::Ref<engine::Node> bonusText;
    std::vector<engine::Ref<UIItem_ChestReward>> itemList;
    engine::Ref<engine::Node> createGoods;
    int pickEnableCount = 0;
    int pickCount = 0;
    bool showAdsMode = false;
    bool showAdsPick = false;
    FindChestList rewardList;

    static constexpr float kCloseDelay = 1.5f;     // seconds from the extra pick to closing
    static constexpr float kCardSpacing = 176.0f;  // between the centres of two reward cards

    void Awake() override;

private:
    engine::Routine OpenChestDisplay();
    engine::Routine CloseLater();
    engine::RoutineHandle closeCo;
    engine::RoutineHandle goodsCo;
};

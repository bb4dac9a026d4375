#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Templates.h"
#include "engine/ui/Text.h"
#include "game/ui/UIMessage.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UIScrollItem_CardShopItem.h"

// The card shop: a set of card packs for fighters the player owns, drawn anew when its time is
// up (the count-down shows how long it has left). The first pack of a set is free for a rewarded
// video, the others cost gold, and each can be taken once per set.
class UIPopup_ShopCard : public UIPopup {
public:
    // Creates the pack slots once (from the popup layer's Init).
    void InitList();
    void Open();
    // Shows the current set, drawing a new one when its time is up, and starts the count-down.
    void SetCardList();
    void ProcessMessage(const UIMessage& message);
    void AddCharacterCard(int characterNo, int currentAmount, int addAmount);
    void OnClose();
    void ClosePopup() override;

    // The count-down text: hours, minutes and seconds of SECONDS, two digits each.
    static std::string FormatRemain(float seconds);

    engine::Ref<engine::Node> contentsParent;
    engine::TemplateRef listItem;
    engine::Ref<engine::ui::Text> cardRefreshRemainTime;
    std::vector<engine::Ref<UIScrollItem_CardShopItem>> itemList;
    float waitTimesecond = 0;
    bool init = false;

    static constexpr float kSlotSpacing = 270.0f;

    void Awake() override;

private:
    UIScrollItem_CardShopItem* NewSlot();
    engine::Routine RenewalCountDown(float seconds);
    engine::RoutineHandle countCo;
};

#pragma once
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/TableRecords.h"

class UIScrollItem_Character;

// One pack of the card shop: the fighter's slot with its card progress, the pack's name and
// cards, and the way to take it: a rewarded video for the set's first pack, gold for the others,
// each once per set.
class UIScrollItem_CardShopItem : public engine::Component {
public:
    void InitItem(const TableChestShopInfo& record, bool adsCard);
    // Shows the pack's state; TYPE 2 also plays the taken mark (right after taking it).
    void RefreshItem(int type);
    void OnOpenAdsCard();
    void OnBuyCard();
    // Grants the pack: the fighter's cards, the pack marked taken.
    void GetCard();
    // Counts ADDAMOUNT cards in on the fighter's slot, from CURRENTAMOUNT.
    void UpdateCardAmount(int currentAmount, int addAmount);
    int GetItemNo() const { return info.Item; }
    int GetProductNo() const { return info.ProductNo; }
    UIScrollItem_Character* Slot() const;
    // The slot, created from its template the first time it is needed.
    UIScrollItem_Character* EnsureSlot();

    engine::Ref<engine::Node> character;
    engine::Ref<engine::ui::Text> ItemName;
    engine::Ref<engine::ui::Text> itemAmount;
    engine::Ref<engine::Node> buttonEnableAds;
    engine::Ref<engine::Node> buttonBuy;
    engine::Ref<engine::ui::Text> buyPrice;
    engine::Ref<engine::ui::Image> buyPriceIcon;
    engine::Ref<engine::Node> buttonDisable;
    engine::Ref<engine::Node> buttonEnable;
    engine::Ref<engine::Node> completeMark;
    TableChestShopInfo info;
    bool isAdsCard = false;
    bool showAdsFlag = false;

    static constexpr float kRefreshDelay = 0.5f;  // seconds from taking a pack to showing it taken

    void Awake() override;

private:
    engine::Routine RefreshLater();
    engine::Routine PlayCompleteMark();
    engine::RoutineHandle refreshCo;
    engine::RoutineHandle markCo;
};

/*
 * Shows one shop pack and handles taking it, by video or for gold. InitItem stores the record and
 * fills the fighter's slot, so it comes before RefreshItem, which picks the control to show from
 * the pack's state in the profile. Both ways of taking a pack end in GetCard, which adds the
 * cards, posts messages, sets the state to 1 and starts a short wait. When the wait ends,
 * RefreshItem runs with type 2 and plays the mark.
 */
#include "game/ui/UIScrollItem_CardShopItem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UILanguageText.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIScrollItem_Character.h"

namespace {
const engine::Registration<UIScrollItem_CardShopItem> registration("UIScrollItem_CardShopItem", [](auto& f) {
    f.Field("character", &UIScrollItem_CardShopItem::character)
        .Field("ItemName", &UIScrollItem_CardShopItem::ItemName)
        .Field("itemAmount", &UIScrollItem_CardShopItem::itemAmount)
        .Field("buttonEnableAds", &UIScrollItem_CardShopItem::buttonEnableAds)
        .Field("buttonBuy", &UIScrollItem_CardShopItem::buttonBuy)
        .Field("buyPrice", &UIScrollItem_CardShopItem::buyPrice)
        .Field("buyPriceIcon", &UIScrollItem_CardShopItem::buyPriceIcon)
        .Field("buttonDisable", &UIScrollItem_CardShopItem::buttonDisable)
        .Field("buttonEnable", &UIScrollItem_CardShopItem::buttonEnable)
        .Field("completeMark", &UIScrollItem_CardShopItem::completeMark);
});

constexpr const char* kSlotTemplate = "Item_Character";

UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}

void LogEvent(const char* name) {
    if (FBInit* analytics = FBInit::instance()) analytics->LogEvent(name);
}

// The listener keeps a Ref and asks it for the item on each press, doing nothing when it yields
// none. A missing node, or one without a Button, leaves that action unwired.
void Wire(const engine::Ref<engine::Node>& n, engine::Ref<UIScrollItem_CardShopItem> self,
          void (UIScrollItem_CardShopItem::*handler)()) {
    auto* button = n ? n->GetComponent<engine::ui::Button>() : nullptr;
    if (!button) return;
    button->AddListener([self, handler] {
        if (UIScrollItem_CardShopItem* item = self.get()) (item->*handler)();
    });
}
}  // namespace

void UIScrollItem_CardShopItem::Awake() {
    engine::Ref<UIScrollItem_CardShopItem> self(this);
    Wire(buttonEnableAds, self, &UIScrollItem_CardShopItem::OnOpenAdsCard);
    Wire(buttonBuy, self, &UIScrollItem_CardShopItem::OnBuyCard);
}

UIScrollItem_Character* UIScrollItem_CardShopItem::EnsureSlot() {
    // An existing slot is reused, so calling InitItem again for a new pack does not stack a second
    // widget in the holder.
    if (UIScrollItem_Character* slot = Slot()) return slot;
    if (!character) return nullptr;
    // The fighter's slot is the fighter select's own widget, shown here without its tap.
    engine::Node* n = engine::Instantiate(kSlotTemplate, character.get());
    if (!n) return nullptr;
    if (auto* rect = n->GetComponent<engine::ui::RectTransform>()) {
        // With anchors and pivot all at the middle, position zero centres the slot in its holder.
        rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetAnchoredPosition({0, 0});
    }
    // A tap on the slot would run its own OnSelect, which changes the player's current fighter.
    if (auto* button = n->GetComponent<engine::ui::Button>()) button->interactable = false;
    return n->GetComponent<UIScrollItem_Character>();
}

UIScrollItem_Character* UIScrollItem_CardShopItem::Slot() const {
    return character ? character->GetComponentInChildren<UIScrollItem_Character>(true) : nullptr;
}

void UIScrollItem_CardShopItem::InitItem(const TableChestShopInfo& record, bool adsCard) {
    info = record;
    isAdsCard = adsCard;
    showAdsFlag = false;
    SetLanguageText(ItemName, info.Name);
    if (UIScrollItem_Character* slot = EnsureSlot())
        if (const TableCharacterInfo* fighter = TableManager::GetOrCreate()->GetCharacterInfo(info.Item)) {
            // The slot's RefreshItem looks the fighter up by the record InitItem stores, so the
            // order matters. Mode 2 leaves the portrait's material alone, so a fighter the player
            // does not own is not greyed here.
            slot->InitItem(0, *fighter);
            slot->RefreshItem(2);
        }
}

void UIScrollItem_CardShopItem::RefreshItem(int type) {
    showAdsFlag = false;
    node().SetLocalScale({1, 1, 1});
    SetLanguageText(ItemName, info.Name);
    // All four controls go off first, so each branch below has to turn on just its own.
    SetActive(buttonEnable, false);
    SetActive(buttonEnableAds, false);
    SetActive(buttonDisable, false);
    SetActive(buttonBuy, false);
    if (itemAmount) itemAmount->SetText("x" + std::to_string(info.Amount1));
    UserDataManager* profile = UserDataManager::instance();
    // State 1 means taken. Without a profile the pack is shown as not taken.
    int state = profile ? profile->GetShopCardState(info.ProductNo) : 0;
    if (state == 1) {
        SetActive(buttonDisable, true);
        if (type == 2) {
            // A mark still playing is stopped first, or two routines would set the scale of the
            // same node.
            if (markCo) StopRoutine(markCo);
            markCo = StartRoutine(PlayCompleteMark());
        }
        return;
    }
    if (isAdsCard) {
        SetActive(buttonEnableAds, true);
        return;
    }
    SetActive(buttonBuy, true);
    if (buyPrice) buyPrice->SetText(std::to_string(info.Price1));
    if (buyPriceIcon)
        if (UIConfig* config = UIConfig::instance()) buyPriceIcon->sprite = config->goldIcon;
}

// The taken mark stamps onto the pack.
engine::Routine UIScrollItem_CardShopItem::PlayCompleteMark() {
    if (!completeMark) co_return;
    completeMark->SetActive(true);
    float t = 0;
    constexpr float kTime = 0.35f;
    while (t < kTime && completeMark) {
        co_await engine::NextFrame();
        t += engine::Time::unscaledDeltaTime();
        // Capped at 1, so a long last frame cannot carry the scale past its end value.
        float k = std::min(t / kTime, 1.0f);
        // The scale falls from 2 to 1 with a small bulge on the way: at half time k is 0.5, which
        // gives 2 - 0.5 + 0.15 = 1.65.
        float scale = 2.0f - k + 0.15f * std::sin(k * 3.14159f);
        completeMark->SetLocalScale({scale, scale, 1});
    }
    if (completeMark) completeMark->SetLocalScale({1, 1, 1});
}

void UIScrollItem_CardShopItem::OnOpenAdsCard() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!isAdsCard || (profile && profile->GetShopCardState(info.ProductNo) == 1)) return;
    LogEvent("Ads_CardShopStart");
    if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(true);
    // The answer may come after the item is gone, so the callback holds a Ref and tests it before
    // granting.
    engine::Ref<UIScrollItem_CardShopItem> self(this);
    auto result = [self](int answer) {
        // The loading screen comes down before the answer is looked at, so a refused video or a
        // vanished item does not leave it up.
        if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(false);
        if (answer != 1 || !self) return;
        LogEvent("Ads_CardShopFinish");
        self->GetCard();
    };
    // Without an ad manager the callback is run with 0, which grants nothing but still takes the
    // loading screen down.
    if (AdManager* ads = AdManager::GetOrCreate())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIScrollItem_CardShopItem::OnBuyCard() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    UserDataManager* profile = UserDataManager::instance();
    // The gold path refuses the video pack and records priced in another currency.
    if (!profile || isAdsCard || info.PriceType1 != ItemPriceType::gold) return;
    // Each pack once per set, however often the button is pressed before it hides.
    if (profile->GetShopCardState(info.ProductNo) == 1 || profile->GetGold() < info.Price1) return;
    // A balance equal to the price passes the test above. The gold is taken before GetCard, which
    // charges nothing itself.
    profile->UseGold(info.Price1);
    // The header is given the change, not the new balance: a price of 300 is passed as -300.
    RefreshHeaderGold(-info.Price1);
    GetCard();
}

// Neither price nor state is checked here, so callers must do that before they call.
void UIScrollItem_CardShopItem::GetCard() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    if (info.ItemType == RewardItemType::character) {
        const UserCharacterInfo* mine = profile->GetCharacterInfo(info.Item);
        // Read before the cards are added. With 12 held and a pack of 5, the message carries 12
        // and 5, the start and the amount a count-in needs. A fighter not yet owned starts from 0.
        int before = mine ? mine->amount : 0;
        profile->AddCharacterCardAmount(info.Item, info.Amount1);
        if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate()) {
            bus->ProcessMessage(
                UIMessage(UIMessageDefine::AccuieCardCharacter, info.Item, before, info.Amount1));
            bus->ProcessMessage(UIMessage(UIMessageDefine::UpgradeCharacterState));
        }
    }
    profile->SetShopCardState(info.ProductNo, 1);
    // The buttons hide at once, so the pack cannot be taken twice while the mark waits.
    SetActive(buttonEnableAds, false);
    SetActive(buttonBuy, false);
    // A pending refresh is replaced, so one wait at most is running for this item.
    if (refreshCo) StopRoutine(refreshCo);
    refreshCo = StartRoutine(RefreshLater());
}

engine::Routine UIScrollItem_CardShopItem::RefreshLater() {
    co_await engine::Wait(kRefreshDelay);
    // The wait is over, so the handle is dropped and a later GetCard has nothing to stop.
    refreshCo = {};
    RefreshItem(2);
}

void UIScrollItem_CardShopItem::UpdateCardAmount(int currentAmount, int addAmount) {
    // This looks the slot up without creating it, so an item that has none ignores the call.
    if (UIScrollItem_Character* slot = Slot()) slot->AddCharacterAmount(currentAmount, addAmount);
}

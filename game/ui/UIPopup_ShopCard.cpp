/*
 * Offers a timed set of card packs and replaces it when its time runs out. SetCardList is the
 * centre: it renews the profile's set if it has expired, fills the slot items from it, centres
 * them and starts the countdown routine. When the countdown ends it calls SetCardList again, so
 * the two keep each other going while the shop is open. Separately, messages about gained cards
 * update the amounts on the slots shown.
 */
#include "game/ui/UIPopup_ShopCard.h"

#include <cmath>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/TextFormat.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/matchinfo/GameConfig.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UILanguageText.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UIPopup_ShopCard> registration("UIPopup_ShopCard", [](auto& f) {
    RegisterPopupFields<UIPopup_ShopCard>(f);
    f.Field("contentsParent", &UIPopup_ShopCard::contentsParent)
        .Field("listItem", &UIPopup_ShopCard::listItem)
        .Field("cardRefreshRemainTime", &UIPopup_ShopCard::cardRefreshRemainTime);
});

constexpr int kRemainWord = 428;

// One slot is the fallback without a GameConfig. The function is also handed to the profile, so
// the drawn set and the prepared slots use the same number.
int SlotAmount() {
    GameConfig* config = GameConfig::instance();
    return config ? config->GetCardSlotAmount() : 1;
}

int RefreshTime() {
    GameConfig* config = GameConfig::instance();
    return config ? config->GetCardRefreshTime() : 0;
}

// Seconds until the set expires; zero or less means it already has. With a refresh time of 1000, a
// period of 3600 and a clock at 4000, 600 seconds remain. The sum is done in whole numbers and
// converted to float last, so large clock values lose no precision in the subtraction.
float WaitTime(const UserDataManager& profile) {
    TimeManager* clock = TimeManager::GetOrCreate();
    long long now = clock ? clock->GetCurrentTime() : 0;
    return static_cast<float>(static_cast<long long>(profile.GetShopCardRefreshTime()) + RefreshTime() - now);
}
}  // namespace

void UIPopup_ShopCard::Awake() {
    UIPopup::Awake();
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->AddListener(OnMessage::Bind(this, &UIPopup_ShopCard::ProcessMessage));
}

void UIPopup_ShopCard::InitList() {
    if (init) return;
    init = true;
    // The draw offers as many packs as the game settings say.
    if (UserDataManager* profile = UserDataManager::instance()) profile->GetCardSlotAmount = SlotAmount;
    // Slots are made ahead and kept hidden; SetCardList fills and shows them.
    for (int i = 0; i < SlotAmount(); ++i)
        if (UIScrollItem_CardShopItem* slot = NewSlot()) slot->node().SetActive(false);
}

// Creates a slot, appends it to itemList and returns it, or returns null without adding anything.
// The name counts from 1, so the slot at index 0 is "Pack1".
UIScrollItem_CardShopItem* UIPopup_ShopCard::NewSlot() {
    if (!contentsParent || !listItem) return nullptr;
    engine::Node* n = engine::Instantiate(listItem.name, contentsParent.get());
    auto* slot = n ? n->GetComponent<UIScrollItem_CardShopItem>() : nullptr;
    if (!slot) {
        engine::Log::Error("UIPopup_ShopCard: the slot template " + listItem.name +
                           " has no UIScrollItem_CardShopItem");
        return nullptr;
    }
    n->SetName("Pack" + std::to_string(itemList.size() + 1));
    itemList.emplace_back(slot);
    return slot;
}

void UIPopup_ShopCard::Open() {
    SetCardList();
    ShowHeaderGold(true);
    ShowHeaderGrade(false);
}

void UIPopup_ShopCard::ClosePopup() {
    // The countdown must not go on after closing, or it would renew the set and restart itself
    // behind a closed shop.
    if (countCo) StopRoutine(countCo);
    ShowHeaderGold(true);
    ShowHeaderGrade(true);
}

void UIPopup_ShopCard::OnClose() {
    PlayClick();
    OnClosePopup();
}

void UIPopup_ShopCard::SetCardList() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // Assigned again here so that the draw below has the slot count even if no profile existed
    // when InitList ran.
    profile->GetCardSlotAmount = SlotAmount;
    float waitTime = WaitTime(*profile);
    if (waitTime <= 0) {
        profile->SetShopCardList();
        // The first value belonged to the expired set, so the remaining time is read again after
        // the draw.
        waitTime = WaitTime(*profile);
    }
    // Hide all slots first: the new set may be shorter, or skip an offer whose product is not in
    // the table.
    for (auto& slot : itemList)
        if (slot) slot->node().SetActive(false);
    const TableManager* tables = TableManager::GetOrCreate();
    const auto& offers = profile->GetShopCardList();
    int shown = 0;
    for (size_t i = 0; i < offers.size(); ++i) {
        const auto* product = tables->ChestShopProductList.Find(offers[i].cardNo);
        if (!product || !*product) continue;
        // Slots are matched to offers by index, so the list grows until index i exists. If a slot
        // cannot be made, the inner break leaves this loop and the check below ends the filling.
        while (itemList.size() <= i)
            if (!NewSlot()) break;
        if (i >= itemList.size() || !itemList[i]) break;
        UIScrollItem_CardShopItem& slot = *itemList[i];
        slot.InitItem(**product, i == 0);
        slot.node().SetActive(true);
        slot.RefreshItem(1);
        ++shown;
    }
    // The packs in one row, centred.
    int index = 0;
    // Positions count active slots instead of offer indexes, so a skipped offer leaves no hole.
    // With three shown, the factors are -1, 0 and 1 times the spacing.
    for (auto& slot : itemList) {
        if (!slot || !slot->node().activeSelf()) continue;
        if (auto* rect = slot->node().GetComponent<engine::ui::RectTransform>())
            rect->SetAnchoredPosition(
                {(static_cast<float>(index) - (static_cast<float>(shown) - 1) / 2) * kSlotSpacing, 0});
        ++index;
    }
    // One countdown at a time: the previous one is stopped before its handle is overwritten.
    if (countCo) StopRoutine(countCo);
    countCo = StartRoutine(RenewalCountDown(waitTime));
}

// Drops fractions and treats negative time as zero. 3725.9 becomes 3725, which is 1 hour, 2
// minutes and 5 seconds, giving "01:02:05".
std::string UIPopup_ShopCard::FormatRemain(float seconds) {
    long long t = static_cast<long long>(seconds);
    if (t < 0) t = 0;
    return engine::FormatD(t / 3600, 2) + ":" + engine::FormatD(t % 3600 / 60, 2) + ":" +
           engine::FormatD(t % 60, 2);
}

engine::Routine UIPopup_ShopCard::RenewalCountDown(float seconds) {
    waitTimesecond = seconds;
    auto show = [this] {
        if (!cardRefreshRemainTime) return;
        SetLanguageText(cardRefreshRemainTime, kRemainWord);
        cardRefreshRemainTime->SetText(LanguageWord(kRemainWord) + FormatRemain(waitTimesecond));
    };
    show();
    TimeManager* clock = TimeManager::GetOrCreate();
    float last = clock ? clock->GetGameTime() : 0;
    long long whole = static_cast<long long>(std::floor(waitTimesecond));
    while (whole > 0) {
        co_await engine::WaitRealtime(1.0f / 60);
        float now = clock ? clock->GetGameTime() : last;
        // Subtracts the measured clock difference, not a fixed 1/60, so a late wake-up does not
        // make the countdown lag.
        waitTimesecond -= now - last;
        last = now;
        long long next = static_cast<long long>(std::floor(waitTimesecond));
        // The text is rewritten when the whole second changes, not on each wake-up.
        if (next != whole) {
            whole = next;
            show();
        }
    }
    // The handle is cleared first because SetCardList stops whatever countCo names, and that would
    // be this routine, still running.
    countCo = {};
    // The set's time is up while the shop is open: the next set at once.
    SetCardList();
}

void UIPopup_ShopCard::ProcessMessage(const UIMessage& message) {
    // A hidden shop can skip the message, since Open fills the slots anew through SetCardList.
    if (!node().activeInHierarchy()) return;
    if (message.messageID == UIMessageDefine::AccuieCardCharacter)
        AddCharacterCard(message.param1, message.param2, message.param3);
}

void UIPopup_ShopCard::AddCharacterCard(int characterNo, int currentAmount, int addAmount) {
    // There is no early exit, so if several slots hold the same item number, each of them is
    // updated.
    for (auto& slot : itemList)
        if (slot && slot->GetItemNo() == characterNo) slot->UpdateCardAmount(currentAmount, addAmount);
}

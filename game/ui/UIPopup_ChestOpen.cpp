/*
 * Runs one chest opening from the drawn list to the close. Open lays out the cards and clears the
 * pick state; a SelectChesetItem message then reaches SelectItem through ProcessMessage. Using up
 * the free picks brings out the skip and ad buttons, and a finished video sets showAdsMode, in
 * which one more card may be turned before CloseLater closes the popup. Open also takes away the
 * lobby's chest box and the header's grade, and ClosePopup gives them back, so the two must stay
 * paired.
 */
#include "game/ui/UIPopup_ChestOpen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UILanguageText.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIPopup_ChestOpen> registration("UIPopup_ChestOpen", [](auto& f) {
    RegisterPopupFields<UIPopup_ChestOpen>(f);
    f.Field("goods", &UIPopup_ChestOpen::goods)
        .Field("itemParent", &UIPopup_ChestOpen::itemParent)
        .Field("buttonSkip", &UIPopup_ChestOpen::buttonSkip)
        .Field("buttonAds", &UIPopup_ChestOpen::buttonAds)
        .Field("textOpenCount", &UIPopup_ChestOpen::textOpenCount)
        .Field("bonusText", &UIPopup_ChestOpen::bonusText);
});

void ShowLobbyChestBox(bool enable) {
    if (UIManager* ui = UIManager::instance())
        if (UIMain* lobby = ui->GetMainUI()) lobby->ShowChestBox(enable);
}

void SetGoldCounterEnable(bool enable) {
    if (UIManager* ui = UIManager::instance())
        if (UIGlobal* header = ui->GetGlobalUI())
            if (UIGoldGem* gold = header->GetGoldGem()) gold->SetEnable(enable);
}

// Null when there is no UI manager, so callers check the result before using it.
UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}

void LogEvent(const char* name) {
    if (FBInit* analytics = FBInit::instance()) analytics->LogEvent(name);
}

void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

void UIPopup_ChestOpen::Awake() {
    UIPopup::Awake();
    // buttonSkip and buttonAds are held as nodes because they are shown and hidden as a whole; the
    // Button to wire is looked up on them here.
    auto wire = [this](const engine::Ref<engine::Node>& n, void (UIPopup_ChestOpen::*handler)()) {
        if (n)
            WireTo<UIPopup_ChestOpen>(engine::Ref<engine::ui::Button>(n->GetComponent<engine::ui::Button>()),
                                      handler);
    };
    wire(buttonSkip, &UIPopup_ChestOpen::OnClose);
    wire(buttonAds, &UIPopup_ChestOpen::OnShowAds);
    // A card's place among these children becomes its index in itemList: SetInfo hands the card
    // that number, and SelectItem looks the card up by it.
    if (itemParent)
        for (int i = 0; i < itemParent->childCount(); ++i)
            if (auto* card = itemParent->child(i)->GetComponent<UIItem_ChestReward>())
                itemList.emplace_back(card);
    if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
        bus->AddListener(OnMessage::Bind(this, &UIPopup_ChestOpen::ProcessMessage));
}

void UIPopup_ChestOpen::Open(const FindChestList& reward) {
    rewardList = reward;
    // A close timer left from an earlier opening would otherwise close this one too early.
    if (closeCo) StopRoutine(closeCo);
    if (createGoods) engine::Destroy(createGoods.get());
    createGoods.Reset();
    if (UIGoodsList* pool = UIGoodsList::instance(); pool && goods) {
        createGoods = engine::Instantiate(pool->goodsPath + reward.goods, goods.get());
        if (createGoods) {
            createGoods->SetLocalPosition({0, 0, 0});
            createGoods->SetLocalScale({1, 1, 1});
            createGoods->SetActive(true);
            if (goodsCo) StopRoutine(goodsCo);
            goodsCo = StartRoutine(OpenChestDisplay());
        }
    }
    // All cards go dark first, so those beyond the drawn count stay hidden: a chest of three must
    // not show a fourth card from the chest before.
    for (auto& card : itemList)
        if (card) card->node().SetActive(false);
    if (reward.list.size() > itemList.size())
        engine::Log::Error("UIPopup_ChestOpen: " + std::to_string(reward.list.size()) + " rewards drawn, " +
                           std::to_string(itemList.size()) + " cards to show them");
    // The smaller count bounds the loop. With 5 rewards and 4 cards, 4 are shown and the fifth is
    // only reported in the log.
    const size_t shown = std::min(reward.list.size(), itemList.size());
    // Positions are offsets from the middle of the row: three cards stand at -176, 0 and 176, two
    // at -88 and 88. Each card keeps its own height.
    for (size_t i = 0; i < shown; ++i) {
        if (!itemList[i]) continue;
        // The drawn cards in one row, centred.
        if (auto* rect = itemList[i]->node().GetComponent<engine::ui::RectTransform>())
            rect->SetAnchoredPosition(
                {(static_cast<float>(i) - (static_cast<float>(shown) - 1) / 2) * kCardSpacing,
                 rect->anchoredPosition().y});
        itemList[i]->node().SetActive(true);
        itemList[i]->SetInfo(static_cast<int>(i), reward.list[i]);
    }
    pickCount = 0;
    pickEnableCount = reward.pickCount;
    showAdsMode = false;
    showAdsPick = false;
    SetActive(buttonSkip, false);
    SetActive(buttonAds, false);
    SetActive(bonusText, false);
    SetText(textOpenCount, "0/" + std::to_string(pickEnableCount));
    ShowHeaderGold(true);
    SetGoldCounterEnable(false);
    ShowHeaderGrade(false);
    ShowLobbyChestBox(false);
}

// The chest springs open: it grows past its size, settles and rocks once.
engine::Routine UIPopup_ChestOpen::OpenChestDisplay() {
    float t = 0;
    constexpr float kTime = 0.6f;
    while (t < kTime && createGoods) {
        co_await engine::NextFrame();
        // Unscaled time keeps the chest moving even when the game's time scale is zero.
        t += engine::Time::unscaledDeltaTime();
        float k = std::min(t / kTime, 1.0f);
        // The scale starts at 0.6, is 1.05 at half time (0.6 + 0.2 + 0.25) and ends at 1, since
        // the sine is back near zero by then.
        float scale = 0.6f + 0.4f * k + 0.25f * std::sin(k * 3.14159f);
        createGoods->SetLocalScale({scale, scale, 1});
        // One full swing that fades out: about 6 degrees a quarter of the way in, about -2 at
        // three quarters, and none at the end.
        createGoods->SetLocalEulerAngles({0, 0, 8.0f * std::sin(k * 6.28318f) * (1 - k)});
    }
    if (createGoods) {
        createGoods->SetLocalScale({1, 1, 1});
        createGoods->SetLocalEulerAngles({0, 0, 0});
    }
}

void UIPopup_ChestOpen::ProcessMessage(const UIMessage& message) {
    // The listener added in Awake stays on the bus after the popup closes, so messages that arrive
    // while it is hidden are dropped here.
    if (!node().activeInHierarchy()) return;
    if (message.messageID == UIMessageDefine::SelectChesetItem) SelectItem(message.param1);
}

void UIPopup_ChestOpen::SelectItem(int index) {
    if (index < 0 || index >= static_cast<int>(itemList.size()) || !itemList[index]) return;
    UIItem_ChestReward& card = *itemList[index];
    // A card already turned over must not use up a second pick.
    if (card.IsRevealed()) return;
    if (showAdsMode) {
        // One video buys one pick; further taps during the closing delay do nothing.
        if (showAdsPick) return;
        showAdsPick = true;
        card.Select();
        if (closeCo) StopRoutine(closeCo);
        closeCo = StartRoutine(CloseLater());
        return;
    }
    // The free picks are gone. Other cards stay shut until a finished video sets showAdsMode.
    if (pickCount >= pickEnableCount) return;
    ++pickCount;
    card.Select();
    SetText(textOpenCount, std::to_string(pickCount) + "/" + std::to_string(pickEnableCount));
    // With two free picks, the second one brings pickCount to 2 and ends the free round: the
    // buttons come out and the counter text is emptied.
    if (pickCount >= pickEnableCount) {
        SetActive(buttonSkip, true);
        SetActive(buttonAds, true);
        SetActive(bonusText, true);
        SetText(textOpenCount, "");
        for (auto& other : itemList)
            if (other) other->ShowSelect(false);
    }
}

engine::Routine UIPopup_ChestOpen::CloseLater() {
    co_await engine::Wait(kCloseDelay);
    // Cleared before OnClose, because closing leads to ClosePopup, which would otherwise stop the
    // very routine that is calling it.
    closeCo = {};
    OnClose();
}

void UIPopup_ChestOpen::OnShowAds() {
    PlayClick();
    // The button's own active state is the guard: it is hidden before the video is requested, so a
    // second click stops here.
    if (!buttonAds || !buttonAds->activeSelf()) return;
    SetActive(buttonAds, false);
    LogEvent("Ads_ChestOpenStart");
    if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(true);
    // The video may outlast the popup, so the callback holds a Ref and checks it. The loading
    // display is lifted before that check, since it must go away either way.
    engine::Ref<UIPopup_ChestOpen> self(this);
    auto result = [self](int answer) {
        if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI(false);
        UIPopup_ChestOpen* popup = self.get();
        if (!popup) return;
        // Any answer but 1 earns nothing; the ad button comes back so the player can try again.
        if (answer != 1) {
            SetActive(popup->buttonAds, true);
            return;
        }
        LogEvent("Ads_ChestOpenFinish");
        for (auto& card : popup->itemList)
            if (card) card->ShowSelect(true);
        popup->showAdsMode = true;
        SetText(popup->textOpenCount, "");
        SetActive(popup->bonusText, true);
        // From here the popup closes through the extra pick and its timer, so the skip button
        // goes.
        SetActive(popup->buttonSkip, false);
        popup->showAdsPick = false;
    };
    // Without an ad manager the request counts as failed, and the same callback lifts the loading
    // display and restores the button.
    if (AdManager* ads = AdManager::GetOrCreate())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIPopup_ChestOpen::OnClose() {
    PlayClick();
    // Only the popup on top closes: a late timer must not close another popup.
    if (UIPopupManager* popups = Popups(); popups && popups->TopPopup() == &node()) OnClosePopup();
}

void UIPopup_ChestOpen::ClosePopup() {
    if (closeCo) StopRoutine(closeCo);
    // The animation is stopped before its model is destroyed, as it writes to the model on every
    // frame.
    if (goodsCo) StopRoutine(goodsCo);
    if (createGoods) engine::Destroy(createGoods.get());
    createGoods.Reset();
    ShowHeaderGold(true);
    SetGoldCounterEnable(true);
    ShowHeaderGrade(true);
    // Showing the box again starts the next chest's timer.
    ShowLobbyChestBox(true);
}

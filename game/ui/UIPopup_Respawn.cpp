/*
 * Runs the respawn offer from opening to a single numeric answer. Open stores the match's callback
 * and, for type 1, starts a gauge routine that competes with the buttons. OK stops the gauge and
 * hands over to the ad service, whose result comes back through a lambda; running out of time or
 * declining answers directly. The waiting and showingAds flags tell the two phases apart, and
 * StopGauge is the common way out of the first.
 */
#include "game/ui/UIPopup_Respawn.h"

#include <algorithm>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIPopup_Respawn> registration("UIPopup_Respawn", [](auto& f) {
    RegisterPopupFields<UIPopup_Respawn>(f);
    f.Field("typeGem", &UIPopup_Respawn::typeGem)
        .Field("typeADS", &UIPopup_Respawn::typeADS)
        .Field("waitGauge", &UIPopup_Respawn::waitGauge)
        .Field("gemAmount", &UIPopup_Respawn::gemAmount)
        .Field("buttonOK", &UIPopup_Respawn::buttonOK)
        .Field("buttonCancel", &UIPopup_Respawn::buttonCancel);
});

void Loading(bool show) {
    if (UIManager* ui = UIManager::instance())
        if (UIPopupManager* popups = ui->GetPopup()) popups->ShowLoadingUI(show);
}

void LogEvent(const char* name) {
    if (FBInit* fb = FBInit::instance()) fb->LogEvent(name);
}
}  // namespace

void UIPopup_Respawn::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_Respawn>(buttonOK, &UIPopup_Respawn::OnOK);
    WireTo<UIPopup_Respawn>(buttonCancel, &UIPopup_Respawn::OnCancel);
}

void UIPopup_Respawn::Open(int offerType, int offerAmount, std::function<void(int)> callback) {
    openType = offerType;
    amount = offerAmount;
    callbackResult = std::move(callback);
    showingAds = false;
    // Reopening must end a gauge left from an earlier offer, or two routines would drive the same
    // slider and both could answer.
    StopGauge();
    if (openType == 1) {
        if (typeADS) typeADS->SetActive(true);
        if (typeGem) typeGem->SetActive(false);
        waiting = true;
        gaugeCo = StartRoutine(WaitGauge());
    } else if (openType == 2) {
        if (typeGem) typeGem->SetActive(true);
        if (typeADS) typeADS->SetActive(false);
        if (gemAmount) gemAmount->SetText(std::to_string(amount));
    }
}

engine::Routine UIPopup_Respawn::WaitGauge() {
    // Game time: the gauge stops while the match is paused.
    float elapsed = 0;
    if (waitGauge) waitGauge->SetValue(1);
    while (elapsed < kWaitTime) {
        co_await engine::Wait(1.0f / 60);
        elapsed += 1.0f / 60;
        // The value falls from 1 to 0 over kWaitTime: after 60 steps elapsed is about 1, giving (3
        // - 1) / 3, or about 0.67. The clamp covers the last step, which may pass three seconds
        // slightly.
        if (waitGauge) waitGauge->SetValue(std::max(0.0f, (kWaitTime - elapsed) / kWaitTime));
    }
    // Cleared before the answer, so a callback that asks IsWaiting() already gets false.
    waiting = false;
    Answer(0, true);
}

void UIPopup_Respawn::StopGauge() {
    if (gaugeCo) StopRoutine(gaugeCo);
    gaugeCo = {};
    waiting = false;
}

void UIPopup_Respawn::OnOK() {
    PlayClick();
    // A second press during the video must not request another one.
    if (openType != 1 || showingAds) return;
    // Without this the gauge could time out behind the video and answer 0 before its result
    // arrives.
    StopGauge();
    LogEvent("Ads_RespawnStart");
    showingAds = true;
    if (onAICharacterPause) onAICharacterPause(true);
    Loading(true);
    engine::Ref<UIPopup_Respawn> self(this);
    auto result = [self](int r) {
        // The loading cover belongs to the popup layer, so it is taken down even when this popup
        // is gone.
        Loading(false);
        UIPopup_Respawn* popup = self.get();
        if (!popup) return;
        popup->showingAds = false;
        if (popup->onAICharacterPause) popup->onAICharacterPause(false);
        if (r == 1) {
            LogEvent("Ads_RespawnFinish");
            popup->Answer(1, true);
        } else {
            // The offer stays on screen; the match decides what a failed video means.
            popup->Answer(0, false);
        }
    };
    if (AdManager* ads = AdManager::instance())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIPopup_Respawn::OnCancel() {
    PlayClick();
    StopGauge();
    Answer(-1, true);
}

void UIPopup_Respawn::OnClosePopup() {
    StopGauge();
    Answer(-1, true);
}

void UIPopup_Respawn::ClosePopup() {
    StopGauge();
    // Dropping the callback keeps a later result from reaching a match that has moved on.
    callbackResult = nullptr;
}

/*
 * Offers gems for a rewarded video and passes the outcome to Answer. OnOK plays the video behind
 * the loading display and answers 1 or 0; declining or closing answers -1. The showingAds flag
 * spans the time from the click to the ad's result, so one video is requested at a time.
 */
#include "game/ui/UIPopup_GemRestore.h"

#include <string>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "game/services/AdManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIPopup_GemRestore> registration("UIPopup_GemRestore", [](auto& f) {
    RegisterPopupFields<UIPopup_GemRestore>(f);
    f.Field("gemAmount", &UIPopup_GemRestore::gemAmount)
        .Field("buttonOK", &UIPopup_GemRestore::buttonOK)
        .Field("buttonCancel", &UIPopup_GemRestore::buttonCancel);
});

void Loading(bool show) {
    if (UIManager* ui = UIManager::instance())
        if (UIPopupManager* popups = ui->GetPopup()) popups->ShowLoadingUI(show);
}
}  // namespace

void UIPopup_GemRestore::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_GemRestore>(buttonOK, &UIPopup_GemRestore::OnOK);
    WireTo<UIPopup_GemRestore>(buttonCancel, &UIPopup_GemRestore::OnCancel);
}

void UIPopup_GemRestore::Open(int gems, std::function<void(int)> callback) {
    amount = gems;
    callbackResult = std::move(callback);
    showingAds = false;
    if (gemAmount) gemAmount->SetText(std::to_string(amount));
}

void UIPopup_GemRestore::OnOK() {
    PlayClick();
    if (showingAds) return;
    showingAds = true;
    Loading(true);
    engine::Ref<UIPopup_GemRestore> self(this);
    auto result = [self](int r) {
        Loading(false);
        if (!self) return;
        self->showingAds = false;
        // The second argument is true only for a watched video: a failed one gives (0, false), and
        // the offer stays up for another try.
        self->Answer(r == 1 ? 1 : 0, r == 1);
    };
    // With no ad manager the callback runs at once with 0, which also clears showingAds and the
    // loading display.
    if (AdManager* ads = AdManager::instance())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIPopup_GemRestore::OnCancel() {
    PlayClick();
    Answer(-1, true);
}

// Closing by another way than the buttons counts as declining.
void UIPopup_GemRestore::OnClosePopup() {
    Answer(-1, true);
}

/*
 * Offers a town reward in exchange for a video and reports the outcome as a number through the
 * callback given to Open. Open picks the texts and icon from the offer type; the show button then
 * logs the start, covers the screen and asks the ad service for a video. Its result uncovers the
 * screen, clears showingAds and answers, while both ways of declining answer at once.
 */
#include "game/ui/UIPopup_RewardAds.h"

#include <string>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIPopup_RewardAds> registration("UIPopup_RewardAds", [](auto& f) {
    RegisterPopupFields<UIPopup_RewardAds>(f);
    f.Field("title", &UIPopup_RewardAds::title)
        .Field("rewardDesc", &UIPopup_RewardAds::rewardDesc)
        .Field("iconHeal", &UIPopup_RewardAds::iconHeal)
        .Field("iconAbility", &UIPopup_RewardAds::iconAbility)
        .Field("buttonShowAds", &UIPopup_RewardAds::buttonShowAds)
        .Field("buttonCancel", &UIPopup_RewardAds::buttonCancel);
});

void Loading(bool show) {
    if (UIManager* ui = UIManager::instance())
        if (UIPopupManager* popups = ui->GetPopup()) popups->ShowLoadingUI(show);
}

// The word CODE in the player's language; the label keeps its text when the word is missing.
void SetWord(engine::ui::Text* label, int code) {
    if (!label) return;
    UserDataManager* profile = UserDataManager::instance();
    // Without a profile the lookup falls back to English.
    LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
    if (const LanguageInfo* word = TableManager::GetOrCreate()->GetLanguageWord(code, language))
        label->SetText(word->Text);
}
}  // namespace

void UIPopup_RewardAds::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_RewardAds>(buttonShowAds, &UIPopup_RewardAds::OnShowAds);
    WireTo<UIPopup_RewardAds>(buttonCancel, &UIPopup_RewardAds::OnCancel);
}

void UIPopup_RewardAds::Open(int offerType, std::function<void(int)> callback) {
    type = offerType;
    callbackResult = std::move(callback);
    showingAds = false;
    // Type 2, for example, takes words 3002 and 3004 and shows iconAbility. A type other than 1 or
    // 2 leaves the texts as they were and hides both icons.
    if (type == 1 || type == 2) {
        SetWord(rewardDesc.get(), type == 1 ? kHealerWord : kTrainerWord);
        SetWord(title.get(), type == 1 ? kHealerTitle : kTrainerTitle);
    }
    SetActive(iconHeal, type == 1);
    SetActive(iconAbility, type == 2);
}

void UIPopup_RewardAds::OnShowAds() {
    PlayClick();
    // The flag stays set until the result arrives, so repeated presses start one video and log one
    // start.
    if (showingAds) return;
    showingAds = true;
    std::map<std::string, std::string> parameters{{"Type", std::to_string(type)}};
    if (FBInit* fb = FBInit::instance()) fb->LogEvent("Ads_RewardStart", std::nullopt, parameters);
    Loading(true);
    engine::Ref<UIPopup_RewardAds> self(this);
    // The lambda keeps its own copy of the parameters, so the finish event carries the same Type
    // as the start event even if the popup's type has changed since.
    auto result = [self, parameters](int r) {
        // Uncover the screen before testing the popup: the cover must go even if the popup no
        // longer exists.
        Loading(false);
        UIPopup_RewardAds* popup = self.get();
        if (!popup) return;
        popup->showingAds = false;
        if (r == 1) {
            if (FBInit* fb = FBInit::instance()) fb->LogEvent("Ads_RewardFinish", std::nullopt, parameters);
            popup->Answer(1, true);
        } else {
            // Clearing showingAds above lets the player press the button again after a failed
            // video. A missing ad service takes this path too, through result(0).
            popup->Answer(0, false);
        }
    };
    if (AdManager* ads = AdManager::instance())
        ads->ShowRewardVideo(AdsType::gameReward, result);
    else
        result(0);
}

void UIPopup_RewardAds::OnCancel() {
    PlayClick();
    Answer(-1, true);
}

void UIPopup_RewardAds::OnClosePopup() {
    Answer(-1, true);
}

/*
 * Shows the player's settings and applies each change as its button is pressed. The profile holds
 * the state; the handlers read it, write the new value, pass it on to audio, localisation or input
 * where needed, and rewrite the label. Labels are built from a translated prefix cached in a
 * string member plus the current state, so WriteLabels has to fill the prefixes before the state
 * writers can use them. Opening also changes the shared header, and ClosePopup puts it back.
 */
#include "game/ui/UIPopup_Setting.h"

#include <functional>

#include "engine/audio/AudioListener.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/online/LocalizeManager.h"
#include "game/online/StoreReviewPage.h"
#include "game/profile/ProfileTransfer.h"
#include "game/profile/UserDataManager.h"
#include "game/services/InAppPurchase.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIPopup_Setting> registration("UIPopup_Setting", [](auto& f) {
    RegisterPopupFields<UIPopup_Setting>(f);
    f.Field("Sound", &UIPopup_Setting::Sound)
        .Field("Notification", &UIPopup_Setting::Notification)
        .Field("Language", &UIPopup_Setting::Language)
        .Field("Review", &UIPopup_Setting::Review)
        .Field("Control", &UIPopup_Setting::Control)
        .Field("GooglePlayButton", &UIPopup_Setting::GooglePlayButton)
        .Field("InAppRestoreButton", &UIPopup_Setting::InAppRestoreButton)
        .Field("GameSaveLoad", &UIPopup_Setting::GameSaveLoad)
        .Field("CouponInput", &UIPopup_Setting::CouponInput)
        .Field("inputCoupon", &UIPopup_Setting::inputCoupon)
        .Field("soundButton", &UIPopup_Setting::soundButton)
        .Field("notificationButton", &UIPopup_Setting::notificationButton)
        .Field("languageButton", &UIPopup_Setting::languageButton)
        .Field("controlButton", &UIPopup_Setting::controlButton)
        .Field("reviewButton", &UIPopup_Setting::reviewButton)
        .Field("restoreButton", &UIPopup_Setting::restoreButton)
        .Field("saveButton", &UIPopup_Setting::saveButton);
});

// Read from the profile on each call, so a language change shows in the next lookup. English is
// the fallback when no profile exists.
LanguageType CurrentLanguage() {
    const UserDataManager* profile = UserDataManager::instance();
    return profile ? profile->GetLanguageType() : LanguageType::ENG;
}

void Hide(const engine::Ref<engine::Node>& node) {
    if (node) node->SetActive(false);
}

void ShowHeader(bool show) {
    UIManager* ui = UIManager::instance();
    UIGlobal* global = ui ? ui->GetGlobalUI() : nullptr;
    if (!global) return;
    global->ShowGoldGem(show);
    global->ShowLvExp(show);
}

// Opens a notice with a single OK and no callback. It uses no popup member, so it can also be
// called from a store callback that arrives after the settings were closed.
void Notice(int word) {
    UIManager* ui = UIManager::instance();
    if (UIPopupManager* popups = ui ? ui->GetPopup() : nullptr)
        popups->OpenPopup_Notice(UIPopupOKStype::OKOnly, word, nullptr);
}

}  // namespace

void UIPopup_Setting::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_Setting>(soundButton, &UIPopup_Setting::OnSound);
    WireTo<UIPopup_Setting>(notificationButton, &UIPopup_Setting::OnNotification);
    WireTo<UIPopup_Setting>(languageButton, &UIPopup_Setting::OnLanguage);
    WireTo<UIPopup_Setting>(controlButton, &UIPopup_Setting::OnControl);
    WireTo<UIPopup_Setting>(reviewButton, &UIPopup_Setting::OnReview);
    WireTo<UIPopup_Setting>(restoreButton, &UIPopup_Setting::OnInAppRestore);
    WireTo<UIPopup_Setting>(saveButton, &UIPopup_Setting::OnSave);
}

// For text that is joined to another label. Unlike Word it touches no label, so the font size
// stays as the prefix's word set it.
std::string UIPopup_Setting::WordText(int code) {
    const LanguageInfo* word = TableManager::GetOrCreate()->GetLanguageWord(code, CurrentLanguage());
    return word ? word->Text : "no data";
}

std::string UIPopup_Setting::Word(const engine::Ref<engine::ui::Text>& label, int code) {
    const LanguageInfo* word = TableManager::GetOrCreate()->GetLanguageWord(code, CurrentLanguage());
    std::string text = word ? word->Text : "no data";
    if (label) {
        label->SetText(text);
        // A size of zero or less in the table, or a missing word, keeps the label's present font
        // size.
        if (word && word->FontSize > 0) label->fontSize = static_cast<float>(word->FontSize);
    }
    return text;
}

void UIPopup_Setting::WriteSound() {
    const UserDataManager* profile = UserDataManager::instance();
    // The stored state is inverted: 0 means on and anything else means off. With no profile the
    // label reads ON. WriteNotification follows the same rule.
    if (Sound) Sound->SetText(sound + (profile && profile->GetSoundState() != 0 ? "OFF" : "ON"));
}

void UIPopup_Setting::WriteNotification() {
    const UserDataManager* profile = UserDataManager::instance();
    if (Notification)
        Notification->SetText(notification +
                              (profile && profile->GetNotificationState() != 0 ? "OFF" : "ON"));
}

void UIPopup_Setting::WriteControl() {
    const UserDataManager* profile = UserDataManager::instance();
    // Only the value 1 means touch mode; any other value, or no profile, shows the sticks.
    bool touch = profile && profile->GetTouchControl() == 1;
    if (Control) Control->SetText(control + WordText(touch ? kTouchWord : kSticksWord));
}

void UIPopup_Setting::WriteLabels() {
    // Word puts the bare prefix on the label and returns it; WriteSound then replaces that with
    // prefix plus state. Swapping the two calls would show the prefix of the previous language and
    // then lose the state. The notification and control pairs below depend on the same order.
    sound = Word(Sound, kSoundWord);
    WriteSound();
    notification = Word(Notification, kNotificationWord);
    WriteNotification();
    language = Word(Language, kLanguageWord);
    control = Word(Control, kControlWord);
    WriteControl();
    Word(Review, kReviewWord);
}

void UIPopup_Setting::Open() {
    Hide(GooglePlayButton);
    Hide(InAppRestoreButton);
    Hide(GameSaveLoad);
    Hide(CouponInput);
    // The labels are rebuilt on each opening, since the language or the states may have changed in
    // the meantime.
    WriteLabels();
    UIManager* ui = UIManager::instance();
    if (UIGlobal* global = ui ? ui->GetGlobalUI() : nullptr) {
        if (global->GetGoldGem()) global->GetGoldGem()->Show(0, true);
        global->ShowLvExp(false);
    }
    if (inputCoupon) inputCoupon->SetText("");
}

void UIPopup_Setting::ClosePopup() {
    // Brings back both header parts, including the level display that Open hid.
    ShowHeader(true);
}

void UIPopup_Setting::OnClose() {
    PlayClick();
    OnClosePopup();
}

void UIPopup_Setting::OnSound() {
    PlayClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // s is the state before the press, so the tests below look reversed. From 0 (on), the profile
    // gets 1, the label reads OFF and SetPause receives true; from 1 the opposite happens.
    int s = profile->GetSoundState();
    profile->SetSoundState(s == 0 ? 1 : 0);
    if (Sound) Sound->SetText(sound + (s != 0 ? "ON" : "OFF"));
    // Audio is paused exactly while the sound is off.
    engine::AudioListener::SetPause(s == 0);
}

void UIPopup_Setting::OnNotification() {
    PlayClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    int s = profile->GetNotificationState();
    profile->SetNotificationState(s == 0 ? 1 : 0);
    // Again judged by the old state: a nonzero value meant off, so the label now reads ON.
    if (Notification) Notification->SetText(notification + (s != 0 ? "ON" : "OFF"));
}

void UIPopup_Setting::OnLanguage() {
    PlayClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // Steps through the two languages by number: 0 goes to 1, and 1 goes to 2, which wraps to 0. A
    // language added to the enum is not reached until this limit is raised.
    int next = static_cast<int>(profile->GetLanguageType()) + 1;
    if (next >= 2) next = 0;
    LanguageType language = static_cast<LanguageType>(next);
    if (LocalizeManager* localize = LocalizeManager::GetOrCreate()) localize->ChangeLanguage(language);
    profile->SetLanguageState(language);
    // Must follow SetLanguageState, because the word lookups take the language from the profile.
    // Called earlier, it would redraw the labels in the old language.
    WriteLabels();
}

void UIPopup_Setting::OnControl() {
    PlayClick();
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // The new mode is the opposite of the stored one: 1 turns into sticks (0), anything else into
    // touch (1).
    bool touch = profile->GetTouchControl() != 1;
    profile->SetTouchControl(touch ? 1 : 0);
    // The profile is already updated, so without a live controller the choice is still kept and
    // just the immediate switch is skipped.
    if (PlayController* controls = PlayController::instance()) {
        if (touch)
            controls->OnSelectTouchMode();
        else
            controls->OnSelectPadMode();
    }
    WriteControl();
}

void UIPopup_Setting::OnReview() {
    PlayClick();
    StoreReviewPage::Open();
}

void UIPopup_Setting::OnInAppRestore() {
    PlayClick();
    // Whatever the store finds, the player is told the restore is done.
    if (InAppPurchase* store = InAppPurchase::GetOrCreate())
        store->RestorePurchases([](int) { Notice(kRestoreDoneWord); });
    else
        Notice(kRestoreDoneWord);
}

void UIPopup_Setting::OnSave() {
    PlayClick();
    const UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    ProfileTransfer::Outcome outcome =
        ProfileTransfer::ExportToFile(*profile, ProfileTransfer::DefaultFile());
    // The detailed message goes to the log; the player sees just one of two fixed notices, word
    // 445 on success or 446 on failure.
    engine::Log::Info(outcome.message);
    Notice(outcome.ok ? kSavedWord : kNotSavedWord);
}

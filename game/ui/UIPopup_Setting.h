#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopup.h"

// The settings: sound, notifications and language (each toggles at once and is kept with the
// profile), the match controls (the two sticks or touch mode), the store review page, purchase
// restore and saving the profile to a file. GooglePlayButton, InAppRestoreButton, GameSaveLoad and
// CouponInput are the phone platforms' own slots and stay hidden; on this game the restore and the
// save have buttons of their own.
class UIPopup_Setting : public UIPopup {
public:
    void Open();
    void ClosePopup() override;

    void OnSound();
    void OnNotification();
    void OnLanguage();
    void OnControl();
    void OnReview();
    void OnInAppRestore();
    void OnSave();
    void OnClose();

    engine::Ref<engine::ui::Text> Sound, Notification, Language, Review, Control;
    engine::Ref<engine::Node> GooglePlayButton, InAppRestoreButton, GameSaveLoad, CouponInput;
    engine::Ref<engine::ui::InputField> inputCoupon;
    engine::Ref<engine::ui::Button> soundButton, notificationButton, languageButton, controlButton,
        reviewButton, restoreButton, saveButton;
    std::string sound, notification, language, control;

    // Word codes of the labels and notices.
    static constexpr int kSoundWord = 402, kNotificationWord = 403, kLanguageWord = 404, kReviewWord = 406;
    static constexpr int kRestoreDoneWord = 51;
    static constexpr int kControlWord = 441, kSticksWord = 442, kTouchWord = 443;
    static constexpr int kSavedWord = 445, kNotSavedWord = 446;

    void Awake() override;

private:
    // Writes the word CODE into LABEL (with its font size; "no data" when missing) and returns
    // its text.
    static std::string Word(const engine::Ref<engine::ui::Text>& label, int code);
    static std::string WordText(int code);
    void WriteLabels();
    void WriteSound();
    void WriteNotification();
    void WriteControl();
};

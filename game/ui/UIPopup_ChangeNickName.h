#pragma once
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/ui/UIPopup.h"

// The nickname editor, opened from the lobby's nickname plate. OK stores a changed nickname in
// the profile and posts ChangeNickName on the UI bus (the lobby shows it, the leaderboard client
// renames the player's entry); an empty or over-long nickname keeps the popup open.
class UIPopup_ChangeNickName : public UIPopup {
public:
    static constexpr int kMaxLength = 14;  // characters (code points), not bytes

    engine::Ref<engine::ui::InputField> inputNickName;
    engine::Ref<engine::ui::Text> alertMsg;  // the hint under the field; its text is the template's
    engine::Ref<engine::ui::Button> buttonOK, buttonCancel;
    std::string nickName;  // the nickname when the popup opened

    void Open();
    void OnOK();
    void OnCancel();
    // The per-character validation: the character itself, or 0 (dropped) for ~ ! @ # $ % ^ & * ( )
    // = + | \ / : ; ? " < > and the apostrophe.
    static char32_t MyValidate(char32_t character);

    void Awake() override;

private:
    bool validationAdded = false;
};

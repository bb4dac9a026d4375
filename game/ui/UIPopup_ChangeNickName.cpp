/*
 * Lets the player edit the nickname and stores it when it is confirmed. Open loads the current
 * name into nickName and the input field, and OnOK compares against that copy to see whether
 * anything changed. Characters are filtered while typing, the length only on OK.
 */
#include "game/ui/UIPopup_ChangeNickName.h"

#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UIPopup_ChangeNickName> registration("UIPopup_ChangeNickName", [](auto& f) {
    RegisterPopupFields<UIPopup_ChangeNickName>(f);
    f.Field("inputNickName", &UIPopup_ChangeNickName::inputNickName)
        .Field("alertMsg", &UIPopup_ChangeNickName::alertMsg)
        .Field("buttonOK", &UIPopup_ChangeNickName::buttonOK)
        .Field("buttonCancel", &UIPopup_ChangeNickName::buttonCancel);
});

// Code points in UTF-8 TEXT: every byte that does not continue a sequence starts one.
int CodePoints(std::string_view text) {
    int count = 0;
    // The top two bits of a continuation byte are 10: "é" is C3 A9, where C3 counts and A9
    // doesn't, giving 1.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}
}  // namespace

void UIPopup_ChangeNickName::Awake() {
    UIPopup::Awake();
    WireTo(buttonOK, &UIPopup_ChangeNickName::OnOK);
    WireTo(buttonCancel, &UIPopup_ChangeNickName::OnCancel);
}

char32_t UIPopup_ChangeNickName::MyValidate(char32_t character) {
    static constexpr std::u32string_view kRejected = U"~!@#$%^&*()=+|\\/:;?\"<>'";
    return kRejected.find(character) == std::u32string_view::npos ? character : U'\0';
}

void UIPopup_ChangeNickName::Open() {
    UserDataManager* profile = UserDataManager::instance();
    nickName = profile ? profile->GetNickName() : std::string();
    if (!inputNickName) return;
    inputNickName->SetText(nickName);
    if (!validationAdded) {
        inputNickName->onValidateInput = [](const std::string&, int, char32_t added) {
            return MyValidate(added);
        };
        // The flag keeps later openings from installing the filter again.
        validationAdded = true;
    }
}

void UIPopup_ChangeNickName::OnOK() {
    PlayClick();
    const std::string text = inputNickName ? inputNickName->text : std::string();
    // An empty or overlong name leaves the popup open for another try.
    if (text.empty() || CodePoints(text) > kMaxLength) return;
    if (text != nickName) {
        // The profile is updated before the message goes out, so a listener that reads it finds
        // the new name.
        if (UserDataManager* profile = UserDataManager::instance()) profile->SetNickName(text);
        if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
            bus->ProcessMessage(UIMessage(UIMessageDefine::ChangeNickName));
    }
    OnClosePopup();
}

void UIPopup_ChangeNickName::OnCancel() {
    PlayClick();
    OnClosePopup();
}

/*
 * Looks up a message by its string code in the player's language, shows the matching button group
 * and passes the player's choice to the callback. Both buttons end in Finish, which closes the box
 * before it calls back.
 */
#include "game/ui/UIPopup_Notice.h"

#include <utility>

#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"

void UIPopup_Notice::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_Notice>(buttonOK, &UIPopup_Notice::OnOK);
    WireTo<UIPopup_Notice>(buttonOK2, &UIPopup_Notice::OnOK);
    WireTo<UIPopup_Notice>(buttonCancel, &UIPopup_Notice::OnCancel);
}

void UIPopup_Notice::Open(UIPopupOKStype type, int stringCode, std::function<void(int)> callback) {
    UserDataManager* profile = UserDataManager::instance();
    // Without a profile the text is looked up in English.
    LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
    const LanguageInfo* word = TableManager::GetOrCreate()->GetLanguageWord(stringCode, language);
    if (notice) {
        if (word) {
            notice->SetText(word->Text);
            // A font size of zero or less in the table keeps the size the text already has.
            if (word->FontSize > 0) notice->fontSize = static_cast<float>(word->FontSize);
        } else {
            notice->SetText("no data");
        }
    }
    if (OKCancel) OKCancel->SetActive(type == UIPopupOKStype::OKCancel);
    if (OKOnly) OKOnly->SetActive(type == UIPopupOKStype::OKOnly);
    callbackResult = std::move(callback);
}

void UIPopup_Notice::OnOK() {
    PlayClick();
    Finish(1);
}

void UIPopup_Notice::OnCancel() {
    PlayClick();
    Finish(0);
}

void UIPopup_Notice::Finish(int result) {
    // Taken out first: the callback may open this box again, and the new callback stored then must
    // survive.
    auto cb = std::exchange(callbackResult, nullptr);
    OnClosePopup();
    if (cb) cb(result);
}

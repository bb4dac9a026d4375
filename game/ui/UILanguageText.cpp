/*
 * Looks up words by code in the profile's language, and passes header requests from other screens
 * to the global UI. The header helpers do nothing while the UI manager or its header is missing.
 */
#include "game/ui/UILanguageText.h"

#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIGoldGem.h"
#include "game/ui/UIManager.h"

namespace {
const LanguageInfo* Word(int code) {
    UserDataManager* profile = UserDataManager::instance();
    // English is the language until a profile exists.
    LanguageType language = profile ? profile->GetLanguageType() : LanguageType::ENG;
    // The result is null when the table has no such word, which both callers turn into "no data".
    return TableManager::GetOrCreate()->GetLanguageWord(code, language);
}

UIGlobal* Header() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetGlobalUI() : nullptr;
}
}  // namespace

std::string LanguageWord(int code) {
    const LanguageInfo* word = Word(code);
    return word ? word->Text : "no data";
}

void SetLanguageText(const engine::Ref<engine::ui::Text>& text, int code) {
    if (!text) return;
    const LanguageInfo* word = Word(code);
    if (!word) {
        text->SetText("no data");
        return;
    }
    text->SetText(word->Text);
    // A size of zero or less in the table leaves the text at its own size.
    if (word->FontSize > 0) text->fontSize = static_cast<float>(word->FontSize);
}

void ShowHeaderGold(bool show) {
    if (UIGlobal* header = Header()) header->ShowGoldGem(show);
}

void ShowHeaderGrade(bool show) {
    if (UIGlobal* header = Header()) header->ShowLvExp(show);
}

void RefreshHeaderGold(int addAmount) {
    if (UIGlobal* header = Header())
        if (UIGoldGem* gold = header->GetGoldGem()) gold->RefreshGold(addAmount);
}

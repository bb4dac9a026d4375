/*
 * Fills a text label from the language table. Awake hands the component to the LocalizeManager,
 * and Start sets the first text through the same SetLanguage that serves later switches.
 */
#include "game/online/UILocalize.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "game/data/TableManager.h"
#include "game/online/LocalizeManager.h"
#include "game/profile/UserDataManager.h"

namespace {
const engine::Registration<UILocalize> reg("UILocalize",
                                           [](auto& f) { f.Field("WordCode", &UILocalize::WordCode); });
}

void UILocalize::Awake() {
    if (LocalizeManager* manager = LocalizeManager::GetOrCreate()) manager->AddItem(this);
}

void UILocalize::Start() {
    // The profile's language, as the application flow reports it.
    if (UserDataManager* profile = UserDataManager::instance()) SetLanguage(profile->GetLanguageType());
}

// Nothing is written until both the table entry and the Text component are found, so text and font
// size change together or not at all.
void UILocalize::SetLanguage(LanguageType language) {
    TableManager* tables = TableManager::instance();
    const LanguageInfo* word = tables ? tables->GetLanguageWord(WordCode, language) : nullptr;
    // A missing table manager ends here too, without an error line.
    if (!word) return;
    auto* label = node().GetComponent<engine::ui::Text>();
    if (!label) {
        engine::Log::Error("SetLanguage Get Text is Null");
        return;
    }
    label->text = word->Text;
    label->fontSize = static_cast<float>(word->FontSize);
}

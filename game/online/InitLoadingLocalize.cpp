/*
 * Fills a label once, on its first update, with the scene text that matches the device's language.
 */
#include "game/online/InitLoadingLocalize.h"

#include "engine/core/Node.h"
#include "engine/platform/SystemInfo.h"
#include "engine/ui/Text.h"

namespace {
const engine::Registration<InitLoadingLocalize> reg("InitLoadingLocalize", [](auto& f) {
    f.Field("text", &InitLoadingLocalize::text);
});
}

LanguageType InitLoadingLocalize::SystemLanguage() {
    return engine::SystemLanguageCode() == "ko" ? LanguageType::KOR : LanguageType::ENG;
}

void InitLoadingLocalize::Start() {
    auto* label = node().GetComponent<engine::ui::Text>();
    // Without a Text component on the same node there is nothing to fill, so the scene stays as it
    // is.
    if (!label) return;
    LanguageType wanted = SystemLanguage();
    for (const LocalizeInfo& info : text)
        if (info.type == wanted) label->text = info.text;  // the last match wins
}

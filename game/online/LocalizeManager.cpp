#include "game/online/LocalizeManager.h"

#include "engine/core/ComponentRegistry.h"
#include "game/online/UILocalize.h"

namespace {
const engine::Registration<LocalizeManager> reg("LocalizeManager");
}

void LocalizeManager::AddItem(UILocalize* item) {
    itemList.emplace_back(item);
}

void LocalizeManager::ChangeLanguage(LanguageType language) {
    // A label may register more labels while it refills (it builds a sub-view): walk by index.
    for (size_t i = 0; i < itemList.size(); ++i)
        if (UILocalize* item = itemList[i].get()) item->SetLanguage(language);
}

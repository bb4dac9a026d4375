#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "game/core/SceneSingleton.h"
#include "game/data/TableTypes.h"

class UILocalize;

// The registry of localized labels of the scene, in registration order.
class LocalizeManager : public SceneSingleton<LocalizeManager> {
public:
    void AddItem(UILocalize* item);
    // Refills every registered label, in registration order.
    void ChangeLanguage(LanguageType language);

    // Labels are never removed; one that has been destroyed is skipped.
    std::vector<engine::Ref<UILocalize>> itemList;
};

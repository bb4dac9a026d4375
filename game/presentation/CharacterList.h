#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/core/SceneSingleton.h"

// The catalogue of fighter model templates, set in the scene: entry n - 1 is fighter number n.
class CharacterList : public SceneSingleton<CharacterList> {
public:
    const std::vector<engine::TemplateRef>& GetList() const { return list; }

    // Designer setting.
    std::vector<engine::TemplateRef> characterList;
    // The same templates, copied in order at creation.
    std::vector<engine::TemplateRef> list;

protected:
    void Init() override;
};

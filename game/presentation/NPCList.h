#pragma once
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/core/SceneSingleton.h"

// The catalogue of NPC model templates, set in the scene: model number n (101 and up) is entry
// n - 101.
class NPCList : public SceneSingleton<NPCList> {
public:
    const std::vector<engine::TemplateRef>& GetList() const { return list; }

    // Designer setting.
    std::vector<engine::TemplateRef> npcList;
    // The same templates, copied in order at creation.
    std::vector<engine::TemplateRef> list;

protected:
    void Init() override;
};

#pragma once
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/core/SceneSingleton.h"

// Recycles scene objects by template name: thrown weapons, gems, fighter models, effects.
// Idle objects wait, inactive, under the pool's own node.
class SceneObjectPool : public SceneSingleton<SceneObjectPool> {
public:
    // An active object made from the template: the oldest returned one, or a new copy named
    // exactly like the template. Its parent is left as it is; the caller places it.
    engine::Node* GetItem(const std::string& templateName);
    engine::Node* GetItem(const engine::TemplateRef& ref) { return GetItem(ref.name); }
    // Deactivates OBJ, parents it to the pool and keeps it under its name for reuse.
    void ReturnItem(engine::Node* obj);

    size_t IdleCount(const std::string& templateName) const;
    // Makes copies of the template until IDLE of them wait, so that the frames that later take
    // them allocate nothing (a match fills its fighters' weapons before the count-down ends).
    void Prewarm(const std::string& templateName, size_t idle);

    std::unordered_map<std::string, std::deque<engine::Ref<engine::Node>>> itemList;
};

#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/core/SceneSingleton.h"

// The pool of short visual effects (hits, clouds, status glows). At start it makes ten idle
// copies of every effect template; an empty pool grows by one copy per request, so hits and
// deaths do not create objects during play once the pool has warmed up.
class EffectManager : public SceneSingleton<EffectManager> {
public:
    enum class EffectType {
        None = -1,
        PlayerHit01 = 0,
        PlayerHit02 = 1,
        PlayerHit03 = 2,
        PlayerDieCloud = 3,
        SpawnCloud = 4,
        IceSlow = 5,
        Heal = 6,
        Poison = 7,
    };
    static constexpr int kCopiesPerTemplate = 10;

    // An active effect of TYPE taken from the pool, or none when no template has that type.
    // The caller places it (and may attach it to a fighter).
    engine::Node* GetEffect(EffectType type);
    // The effect type of the pooled template named TEMPLATENAME; none when it pools no such one.
    std::optional<EffectType> TypeOfTemplate(const std::string& templateName);
    // Deactivates EFFECT, puts it back under the manager and into its type's pool.
    void ReturnEffect(engine::Node* effect);

    size_t IdleCount(EffectType type) const;
    // "PlayerHit01" -> PlayerHit01; None for an unknown name.
    static EffectType TypeFromName(const std::string& name);
    static const char* NameOf(EffectType type);

    // Designer setting: the effect templates, each carrying an Effect that names its type.
    std::vector<engine::TemplateRef> EffectList;
    std::map<EffectType, std::vector<engine::Ref<engine::Node>>> EffectPool;

protected:
    void Start() override;

private:
    void FillPools();
    engine::Node* MakeCopy(const std::string& templateName, EffectType type);

    bool filled = false;
    std::vector<std::pair<EffectType, std::string>> templateTypes;  // in EffectList order
};

// "effectType": "PlayerHit01" (or its number) in templates.
template <>
struct engine::FieldTraits<EffectManager::EffectType> {
    static bool Load(const engine::Json& j, EffectManager::EffectType& out, engine::LoadContext& ctx,
                     const std::string& m);
};

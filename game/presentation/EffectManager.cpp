/*
 * Lends out effect copies by type and takes them back. FillPools does its work once, for whichever
 * of Start, GetEffect or TypeOfTemplate comes first, and notes which template gave which type.
 * GetEffect removes a copy from its type's list and ReturnEffect appends it again, so a list holds
 * only copies that are not lent out. Effect types in template data are read by name or by number.
 */
#include "game/presentation/EffectManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "game/presentation/Effect.h"

bool engine::FieldTraits<EffectManager::EffectType>::Load(const engine::Json& j,
                                                          EffectManager::EffectType& out,
                                                          engine::LoadContext& ctx, const std::string& m) {
    if (j.is_number_integer()) {
        int v = j.get<int>();
        // The range is checked before the cast, so only -1 (None) to 7 (Poison) become an
        // EffectType.
        if (v < -1 || v > static_cast<int>(EffectManager::EffectType::Poison))
            return ctx.Fail(m, "no effect type " + std::to_string(v)), false;
        out = static_cast<EffectManager::EffectType>(v);
        return true;
    }
    if (j.is_string()) {
        std::string name = j.get<std::string>();
        out = EffectManager::TypeFromName(name);
        // TypeFromName answers None both for the word "None" and for an unknown name; comparing
        // the text tells the two apart.
        if (out == EffectManager::EffectType::None && name != "None")
            return ctx.Fail(m, "no effect type '" + name + "'"), false;
        return true;
    }
    return ctx.Fail(m, "expected an effect type name or number"), false;
}

namespace {
const engine::Registration<EffectManager> reg("EffectManager", [](auto& f) {
    f.Field("EffectList", &EffectManager::EffectList);
});

// The index is the type's number, so the order must follow the enum: "IceSlow" stands at index 5,
// the value of IceSlow. A new type needs its name at the matching place.
constexpr const char* kTypeNames[] = {"PlayerHit01", "PlayerHit02", "PlayerHit03", "PlayerDieCloud",
                                      "SpawnCloud",  "IceSlow",     "Heal",        "Poison"};
}  // namespace

EffectManager::EffectType EffectManager::TypeFromName(const std::string& name) {
    for (int i = 0; i < static_cast<int>(std::size(kTypeNames)); ++i)
        if (name == kTypeNames[i]) return static_cast<EffectType>(i);
    return EffectType::None;
}

const char* EffectManager::NameOf(EffectType type) {
    int i = static_cast<int>(type);
    return i >= 0 && i < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[i] : "None";
}

void EffectManager::Start() {
    FillPools();
}

void EffectManager::FillPools() {
    if (filled) return;
    // Set before the loop, so a request that arrives while copies are being created does not start
    // a second fill.
    filled = true;
    for (const engine::TemplateRef& ref : EffectList) {
        if (!ref) continue;
        // The first copy tells the template's type; the other nine take the same.
        engine::Node* first = engine::Instantiate(ref.name, &node());
        if (!first) continue;
        Effect* effect = first->GetComponent<Effect>();
        if (!effect) {
            engine::Log::Error("EffectManager: template " + ref.name + " carries no Effect");
            engine::DestroyImmediate(first);
            continue;
        }
        EffectType type = effect->GetEffectType();
        templateTypes.emplace_back(type, ref.name);
        first->SetActive(false);
        // Templates of the same type share one list: two Heal templates give up to twenty idle
        // copies under Heal.
        auto& list = EffectPool[type];
        list.emplace_back(first);
        for (int i = 1; i < kCopiesPerTemplate; ++i)
            if (engine::Node* copy = MakeCopy(ref.name, type)) list.emplace_back(copy);
    }
}

// The copy is given the pool's type because ReturnEffect later picks the list by the type the copy
// itself carries.
engine::Node* EffectManager::MakeCopy(const std::string& templateName, EffectType type) {
    engine::Node* copy = engine::Instantiate(templateName, &node());
    if (!copy) return nullptr;
    if (Effect* effect = copy->GetComponent<Effect>()) effect->SetEffectType(type);
    copy->SetActive(false);
    return copy;
}

// Fills the pools first, so it can be asked before the manager's first update. Templates that
// could not be created or carry no Effect were not noted and give none.
std::optional<EffectManager::EffectType> EffectManager::TypeOfTemplate(const std::string& templateName) {
    FillPools();
    for (const auto& [type, name] : templateTypes)
        if (name == templateName) return type;
    return std::nullopt;
}

engine::Node* EffectManager::GetEffect(EffectType type) {
    // Asked for before the manager's first update (a fighter shown on the frame the scene loads).
    FillPools();
    auto it = EffectPool.find(type);
    if (it == EffectPool.end()) {
        engine::Log::Error(std::string("EffectManager: no effect template of type ") + NameOf(type));
        return nullptr;
    }
    auto& list = it->second;
    // Copies destroyed elsewhere (an effect left on a fighter that went away) are forgotten.
    std::erase_if(list, [](const engine::Ref<engine::Node>& r) { return !r; });
    // An empty pool grows by one copy, made from the first noted template of that type. That copy
    // is lent out at once, so the list is empty again until something comes back.
    if (list.empty()) {
        for (const auto& [t, name] : templateTypes) {
            if (t != type) continue;
            if (engine::Node* copy = MakeCopy(name, type)) list.emplace_back(copy);
            break;
        }
        if (list.empty()) return nullptr;
    }
    // Taken from the front and returned to the back, so copies take turns: from A, B, C the caller
    // gets A, and once returned it waits behind B and C.
    engine::Node* effect = list.front().get();
    list.erase(list.begin());
    effect->SetActive(true);
    return effect;
}

void EffectManager::ReturnEffect(engine::Node* effect) {
    if (!effect || !effect->IsAlive()) return;
    effect->SetActive(false);
    // A status effect may hang on a fighter; back under the manager it no longer shares that
    // fighter's fate.
    effect->SetParent(&node());
    Effect* e = effect->GetComponent<Effect>();
    if (!e) return;
    auto it = EffectPool.find(e->GetEffectType());
    // With no pool for its type the effect stays inactive under the manager and is not lent again.
    if (it == EffectPool.end()) return;
    // Returning the same copy twice must not let two callers take it at once later.
    for (const auto& r : it->second)
        if (r.get() == effect) return;
    it->second.emplace_back(effect);
}

// Counts only copies that still exist, since destroyed ones stay in the list until the next
// GetEffect for that type.
size_t EffectManager::IdleCount(EffectType type) const {
    auto it = EffectPool.find(type);
    if (it == EffectPool.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(),
                                             [](const auto& r) { return static_cast<bool>(r); }));
}

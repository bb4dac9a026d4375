/*
 * Serves brain template names from the designer's lists to the fighters. Init installs two lookup
 * functions in ICharacterBrain, and OnDestroy takes them out again, so they are set only while a
 * catalogue lives. Both go through Pick, which turns a 1-based index into a list entry.
 */
#include "game/ai/AIConfig.h"

#include "engine/core/Log.h"
#include "game/combat/ICharacterBrain.h"

namespace {
const engine::Registration<AIConfig> registration("AIConfig", [](auto& f) {
    f.Field("SurroundingArea", &AIConfig::SurroundingArea)
        .Field("AlertArea", &AIConfig::AlertArea)
        .Field("StrikeArea", &AIConfig::StrikeArea)
        .Field("AIPlayerList", &AIConfig::AIPlayerList)
        .Field("AINPCList", &AIConfig::AINPCList);
});

// Any index outside the list falls back to the first entry. With three entries, 2 gives the
// second, while 0, -1 and 4 all give the first. An empty list gives an empty name.
std::string Pick(const std::vector<engine::TemplateRef>& list, int index) {
    if (list.empty()) return {};
    const size_t at =
        index >= 1 && index <= static_cast<int>(list.size()) ? static_cast<size_t>(index - 1) : 0;
    return list[at].name;
}
}  // namespace

std::string AIConfig::GetAIInfo(int index) const {
    return Pick(AIPlayerList, index);
}

std::string AIConfig::GetAINPCInfo(int index) const {
    return Pick(AINPCList, index);
}

void AIConfig::Init() {
    if (AIPlayerList.empty()) engine::Log::Error("AIConfig: AIPlayerList is empty; rivals get no brain");
    if (AINPCList.empty()) engine::Log::Error("AIConfig: AINPCList is empty; NPC fighters get a rival brain");
    // The catalogue is asked at each fighter's set-up, so a later catalogue (a reloaded scene)
    // answers for its own scene.
    ICharacterBrain::TemplateLookup() = [](int index) {
        AIConfig* config = AIConfig::instance();
        return config ? config->GetAIInfo(index) : std::string();
    };
    ICharacterBrain::NPCTemplateLookup() = [](int index) {
        AIConfig* config = AIConfig::instance();
        if (!config) return std::string();
        // Without NPC brains an NPC runs the first rival brain.
        return config->AINPCList.empty() ? config->GetAIInfo(0) : config->GetAINPCInfo(index);
    };
}

// Only the current instance clears the lookups; a second catalogue being destroyed would otherwise
// cut off the one still in use.
void AIConfig::OnDestroy() {
    if (m_Instance.get() == this) {
        ICharacterBrain::TemplateLookup() = nullptr;
        ICharacterBrain::NPCTemplateLookup() = nullptr;
    }
    SceneSingleton<AIConfig>::OnDestroy();
}

#pragma once
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "game/core/SceneSingleton.h"

// The AI catalogue and the area radii, set on the scene object. While it lives it hands the
// fighters their brain templates: rivals by their table row's AIIndex, NPC fighters by their AINo.
class AIConfig : public SceneSingleton<AIConfig> {
public:
    float GetSurroundingArea() const { return SurroundingArea; }
    float GetAlertArea() const { return AlertArea; }
    float GetStrikeArea() const { return StrikeArea; }

    // Rival brain INDEX (1-based); out of range gives the first. Empty when the list is.
    std::string GetAIInfo(int index) const;
    // NPC brain INDEX (1-based), by the same rule.
    std::string GetAINPCInfo(int index) const;

    // --- Designer settings
    float SurroundingArea = 20;  // outer radius within which a rival notices fighters
    float AlertArea = 12;        // middle radius; also an idle rival's gem search radius
    float StrikeArea = 6;        // inner radius
    std::vector<engine::TemplateRef> AIPlayerList;
    std::vector<engine::TemplateRef> AINPCList;

protected:
    void Init() override;
    void OnDestroy() override;
};

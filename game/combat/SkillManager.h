#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/core/SceneSingleton.h"
#include "game/data/TableTypes.h"

namespace engine {
struct Sprite;
}

// Draws the skills offered at a level-up (by table weight, without repeats) and for the HUD's
// roulette (equal chances), and holds the skill icons.
class SkillManager : public SceneSingleton<SkillManager> {
public:
    // One entry of the weighted draw.
    struct GetSkillInfo {
        SkillType type = SkillType::weaponDistance;
        int prob = 0;       // table weight
        int probTotal = 0;  // running total up to and including this entry
    };

    // Loads the icons once the skill table has been read.
    void InitAllSkillList();
    // Up to COUNT distinct skills drawn by weight; a new list.
    std::vector<SkillType> GetSkillType(int count);
    // COUNT distinct skills with equal chances, in the shared listResult (the HUD appends to it).
    std::vector<SkillType>& GetSkillType2(int count);
    // The icon of skill SKILLNO, or none outside 1..number of icons.
    std::shared_ptr<engine::Sprite> GetImage(int skillNo) const;

    std::string skillIconPath;
    std::vector<std::shared_ptr<engine::Sprite>> skillIconList;  // in skill-table order
    std::vector<GetSkillInfo> getListTemp;
    std::vector<SkillType> getListTemp2;
    std::vector<SkillType> listResult;

protected:
    // Hooks the icon loading to the table catalogue.
    void Init() override;
};

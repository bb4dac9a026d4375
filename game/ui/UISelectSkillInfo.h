#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/TableTypes.h"

// One card of the level-up skill choice. Handed a skill, it flickers through three random ones
// first (a little roulette) and stops on its own; pressing it posts the choice on the UI bus.
class UISelectSkillInfo : public engine::Component {
public:
    // Where the roulette's random skills come from (the skill manager's equal-chance draw).
    using RandomSkills = std::function<std::vector<SkillType>(int count)>;

    void SetInfo(SkillType skillNo, const RandomSkills& randomSkills);
    // Shows SKILLNO on the card: its name in the profile's language and its icon.
    void ShowSkill(SkillType skillNo);
    void OnSelect();
    // The enum name of a skill ("weaponDistance"), or its number outside the list.
    static std::string SkillName(SkillType skillNo);

    engine::Ref<engine::ui::Text> skillName;
    engine::Ref<engine::ui::Image> skillIcon;  // not used: the card's own image shows the skill
    engine::Ref<engine::ui::Image> cardImage;
    engine::Ref<engine::ui::Button> button;
    SkillType skill = SkillType::weaponDistance;

    // The skills the roulette runs through, the real one last.
    std::vector<SkillType> rouletteList;
    static constexpr float kRouletteStep = 0.1f;

    void Awake() override;

private:
    engine::Routine Roulette(std::vector<SkillType> list);
    engine::RoutineHandle rouletteCo;
};

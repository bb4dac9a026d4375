#pragma once
#include "game/data/TableTypes.h"

// A skill a fighter has taken in this step, and how often.
struct UserSkillInfo {
    SkillType skill = SkillType::weaponDistance;
    int level = 0;
};

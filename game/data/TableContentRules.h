#pragma once
#include "game/data/TableCheckSession.h"

// Checks across the tables that keep a stage playable and its texts readable; each reports the
// row and column to fix.
namespace TableContentRules {

// Every step of a stage has at least one rival line-up in Table_EnemyLv.
void StepsHaveLineUps(TableCheckSession& c);
// Table_LvExp and Table_PlayLvExp start at 0 and rise with every row.
void ExperienceRises(TableCheckSession& c);
// Every text id a table names is a row of Table_Language.
void TextIdsExist(TableCheckSession& c);
// A rival's fighter level, in-match level and skill levels are rows of the ability and skill
// tables (rivals may play any fighter, so the fighter with the fewest rows bounds them).
void RivalLevelsExist(TableCheckSession& c);
// Chest steps run 1, 2, 3 ... without a gap: the chest cycle cannot pass a missing step.
void ChestStepsHaveNoGap(TableCheckSession& c);

}  // namespace TableContentRules

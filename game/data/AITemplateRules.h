#pragma once
#include "game/data/TableCheckSession.h"

// The brains the tables and arenas name: Table_EnemyLv's AIIndex is an entry of the main scene's
// AIConfig.AIPlayerList, an arena NPC's AINo an entry of AINPCList, and every entry names a
// template (content/templates/ai). The game quietly gives the first brain for a number past the
// list, so such a number is reported rather than left to play the wrong brain.
namespace AITemplateRules {

void Check(TableCheckSession& c);

}  // namespace AITemplateRules

#pragma once
#include <string>

#include "game/data/TableRecords.h"
#include "game/matchinfo/PlayerID.h"

// One fighter's entry into a match: who it is and how strong it starts.
struct GamePlayCharacterInfo {
    PlayerID team = PlayerID::blue;
    int grade = 0;  // the player's profile grade, or a rival's drawn grade
    std::string nickName;
    // 0 the player; starting rivals 1..EnemyCount-1; NPC fighters and late rivals above them.
    int playerIndex = 0;
    bool heightLock = false;  // never above the spawn height
    int characterNo = 0;      // 1-based position in the fighter template list
    // The player: only CharacterLv; a rival: its row of the enemy-allocation table.
    TableCharacterEnemyInfo abilityInfo;
};

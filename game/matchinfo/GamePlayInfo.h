#pragma once
#include <vector>

#include "game/matchinfo/GameMode.h"
#include "game/matchinfo/GamePlayCharacterInfo.h"

// The description of one match, built from the stage row before the fighters are created.
struct GamePlayInfo {
    GameMode gameMode = GameMode::Collectors;
    int startPlayerCount = 0;  // fighters on the field at the start, player included
    int totalPlayerCount = 0;  // fighters that take part over the whole match, player included
    GamePlayCharacterInfo characterMy;
    std::vector<GamePlayCharacterInfo> characterListEnemy;  // the starting rivals
};

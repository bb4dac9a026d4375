#pragma once
#include "game/core/SceneSingleton.h"

// The match lifecycle. For now only what the application flow calls: starting a stage (logged,
// the arena and fighters come with the match work) and leaving a match back to the lobby.
class GamePlayManager : public SceneSingleton<GamePlayManager> {
public:
    void StartPlay(int stageNo, int step);
    // The player leaves the match: the application flow brings the lobby back.
    void ExitPlay();

    int currentStageNo = 0;
    int currentStageStep = 0;
};

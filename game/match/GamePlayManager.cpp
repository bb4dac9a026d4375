#include "game/match/GamePlayManager.h"

#include <string>

#include "engine/core/Log.h"
#include "game/match/GameManager.h"

void GamePlayManager::StartPlay(int stageNo, int step) {
    currentStageNo = stageNo;
    currentStageStep = step;
    engine::Log::Info("StartPlay stage " + std::to_string(stageNo) + " step " + std::to_string(step) +
                      ": matches are not playable yet");
}

void GamePlayManager::ExitPlay() {
    if (GameManager* flow = GameManager::instance()) flow->GameEnd();
}

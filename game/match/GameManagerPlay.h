#pragma once
#include "game/match/GameManager.h"
#include "game/matchinfo/GameMode.h"

// The application flow of a scene that starts straight into play: no start-up sequence, and
// leaving a match does nothing.
class GameManagerPlay : public GameManager {
public:
    void Start() override;
    void Update() override {}
    void GameEnd() override {}

    GameMode gameMode = GameMode::Collectors;

private:
    engine::Routine Idle();
};

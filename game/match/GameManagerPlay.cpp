/*
 * Replaces the start-up sequence with a routine that just waits one second.
 */
#include "game/match/GameManagerPlay.h"

void GameManagerPlay::Start() {
    StartRoutine(Idle());
}

engine::Routine GameManagerPlay::Idle() {
    co_await engine::Wait(1.0f);
}

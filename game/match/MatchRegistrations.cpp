/*
 * Makes four component types known to the engine's component registry, each under a name and with
 * the fields that can be set by name. The registrations are namespace-scope constants, so their
 * constructors do the work during static initialization and no function here has to be called.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/combat/PlayCharacter.h"
#include "game/match/GameManager.h"
#include "game/match/GameManagerPlay.h"
#include "game/match/GamePlayManager.h"
#include "game/match/InitLoading.h"

namespace {
const engine::Registration<InitLoading> initLoading("InitLoading", [](auto& f) {
    f.Field("bannerManager", &InitLoading::bannerManager)
        .Field("UseGooglePlay", &InitLoading::UseGooglePlay)
        .Field("UseGooglePlayDelayed", &InitLoading::UseGooglePlayDelayed);
});
const engine::Registration<GameManager> gameManager("GameManager", [](auto& f) {
    f.Field("Development", &GameManager::Development).Field("startDelay", &GameManager::startDelay);
});
const engine::Registration<GameManagerPlay> gameManagerPlay("GameManagerPlay", [](auto& f) {
    // The address of an inherited member has its base class's pointer type; the cast makes it a
    // pointer into GameManagerPlay, like the other field's.
    f.Field("Development", static_cast<bool GameManagerPlay::*>(&GameManagerPlay::Development))
        .Field("gameMode", &GameManagerPlay::gameMode);
});
// Binds the scene settings only; the match's running state, such as the fighter lists and
// counters, is left out.
const engine::Registration<GamePlayManager> gamePlayManager("GamePlayManager", [](auto& f) {
    f.Field("CharacterRed", &GamePlayManager::CharacterRed)
        .Field("CharacterMy", &GamePlayManager::CharacterMy)
        .Field("DropItem", &GamePlayManager::DropItem)
        .Field("CharacterImmortal", &GamePlayManager::CharacterImmortal)
        .Field("StartGameClip", &GamePlayManager::StartGameClip)
        .Field("StartGameCountClip", &GamePlayManager::StartGameCountClip)
        .Field("EndGameCountClip", &GamePlayManager::EndGameCountClip)
        .Field("EndGameClip", &GamePlayManager::EndGameClip)
        .Field("CharacterEnterClip", &GamePlayManager::CharacterEnterClip);
});
}  // namespace

#include "game/match/GamePlayManager.h"

#include "game/combat/DropItem.h"
#include "game/combat/PlayCharacter.h"
#include "game/match/GameManager.h"
#include "game/match/StageInfo.h"
#include "game/match/StageList.h"

void GamePlayManager::Init() {
    IMatchRules::Install(this);
}

void GamePlayManager::OnDestroy() {
    IMatchRules::Uninstall(this);
    SceneSingleton<GamePlayManager>::OnDestroy();
}

PlayCharacter* GamePlayManager::GetMyCharacter() {
    // TODO(impl)
    return CharacterMy.get();
}

void GamePlayManager::StartPlay(int selectStageNo, int stageStep) {
    currentStageNo = selectStageNo;
    currentStageStep = stageStep;
    // TODO(impl) the rest of the step's start
}

GamePlayCharacterInfo GamePlayManager::CreateEnemyInfo(int grade) {
    // TODO(impl)
    (void)grade;
    return {};
}

void GamePlayManager::GameInit(const GamePlayInfo& info) {
    // TODO(impl)
    (void)info;
}

void GamePlayManager::PlayReady() {
    // TODO(impl)
}

void GamePlayManager::CreateNewCharacter() {
    // TODO(impl)
}

void GamePlayManager::Die(PlayCharacter& character, int enemy) {
    // TODO(impl)
    (void)character;
    (void)enemy;
}

void GamePlayManager::Respawned(PlayCharacter& character) {
    // TODO(impl)
    (void)character;
}

void GamePlayManager::GameEnd(bool clear) {
    // TODO(impl)
    (void)clear;
}

void GamePlayManager::RunNextStep() {
    // TODO(impl)
}

void GamePlayManager::EnterNextStep() {
    // TODO(impl)
}

void GamePlayManager::CheckHealer() {
    // TODO(impl)
}

void GamePlayManager::CheckAbility() {
    // TODO(impl)
}

void GamePlayManager::ExitPlay() {
    // TODO(impl) count-down, interstitial, clearing the match
    if (GameManager* flow = GameManager::instance()) flow->GameEnd();
}

void GamePlayManager::SelectMySkill(SkillType skill) {
    // TODO(impl)
    (void)skill;
}

void GamePlayManager::SetAICharacterPause(bool flag) {
    // TODO(impl)
    (void)flag;
}

void GamePlayManager::CalculateGameResult(bool clear) {
    // TODO(impl)
    (void)clear;
}

int GamePlayManager::CompareScoreByGem(const PlayCharacter& a, const PlayCharacter& b) {
    // TODO(impl)
    (void)a;
    (void)b;
    return -1;
}

int GamePlayManager::CompareScoreByKill(const PlayCharacter& a, const PlayCharacter& b) {
    // TODO(impl)
    (void)a;
    (void)b;
    return -1;
}

engine::Routine GamePlayManager::ShowGameResult() {
    // TODO(impl)
    co_return;
}

PlayCharacter* GamePlayManager::GetPlayCharacter(int index) {
    // TODO(impl)
    (void)index;
    return nullptr;
}

PlayCharacter* GamePlayManager::GetNearestCharacter(PlayCharacter& me, float maxDistance) {
    // TODO(impl)
    (void)me;
    (void)maxDistance;
    return nullptr;
}

PlayCharacter* GamePlayManager::GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) {
    // TODO(impl)
    (void)me;
    (void)maxDistance;
    return nullptr;
}

PlayCharacter* GamePlayManager::GetMaxGemCharacter(PlayCharacter& me) {
    // TODO(impl)
    (void)me;
    return nullptr;
}

::DropItem* GamePlayManager::GetNearestGem(const engine::Vec3& pos, float maxDistance) {
    // TODO(impl)
    (void)pos;
    (void)maxDistance;
    return nullptr;
}

IArenaRules* GamePlayManager::GetCurrentStage() {
    // TODO(impl)
    return nullptr;
}

void GamePlayManager::CheckRespawn() {
    // TODO(impl)
}

void GamePlayManager::LoadTown() {
    // TODO(impl)
}

void GamePlayManager::ClearGameData() {
    // TODO(impl)
}

engine::Routine GamePlayManager::StartGameWait() {
    // TODO(impl)
    co_return;
}

engine::Routine GamePlayManager::SpawnCheck() {
    // TODO(impl)
    co_return;
}

engine::Routine GamePlayManager::OpenNextStepAfter(float seconds) {
    // TODO(impl)
    (void)seconds;
    co_return;
}

engine::Routine GamePlayManager::LoadTownAfter(float seconds) {
    // TODO(impl)
    (void)seconds;
    co_return;
}

engine::Routine GamePlayManager::StartNextStepAfter(float seconds) {
    // TODO(impl)
    (void)seconds;
    co_return;
}

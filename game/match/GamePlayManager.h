#pragma once
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "game/combat/IMatchRules.h"
#include "game/core/SceneSingleton.h"
#include "game/data/TableTypes.h"
#include "game/matchinfo/GamePlayInfo.h"
#include "game/ui/GameResultInfo.h"

class PlayCharacter;
class DropItem;
class StageInfo;

// Runs a stage of the campaign: one match per step, the count-down, late rivals, deaths and the
// respawn offer, the step's result, the town between steps. It has no per-frame work: it reacts to
// fighters, town triggers and buttons, and runs a few timed routines. Fighters reach it through
// IMatchRules, which it installs while it lives.
class GamePlayManager : public SceneSingleton<GamePlayManager>, public IMatchRules {
public:
    // --- Properties
    PlayCharacter* GetMyCharacter() override;
    GamePlayState GetCurrentState() const override { return currentState; }
    const std::vector<engine::Ref<PlayCharacter>>& GetCharacterListLive() const override {
        return characterListLive;
    }
    bool IsGameEndReady() const override { return gameEndReady; }
    bool IsGameEndAlmost() const override { return gameEndAlmost; }

    // --- The step
    // Starts step STAGESTEP of stage SELECTSTAGENO; nothing when the table has no such step.
    void StartPlay(int selectStageNo, int stageStep);
    // Starts STAGESTEP as the first step of a new run: the player's fighter is built afresh and the
    // run's totals start from zero, as at step 1. Scripts and tools start any step this way.
    void StartNewRun(int selectStageNo, int stageStep);
    GamePlayCharacterInfo CreateEnemyInfo(int grade);
    void GameInit(const GamePlayInfo& info);
    // Fills the pool with the weapons the match's fighters throw, so that play takes them
    // without making new ones.
    void PrewarmWeapons();
    // Sends every weapon still out back to the pool.
    void ReturnWeaponsStillOut();
    void PlayReady();
    // Brings a late rival in.
    void CreateNewCharacter();
    void Die(PlayCharacter& character, int enemy) override;
    void Respawned(PlayCharacter& character) override;
    void GameEnd(bool clear);
    // The next-step popup's next button: off to the town.
    void RunNextStep();
    void EnterNextStep() override;
    void CheckHealer() override;
    void CheckAbility() override;
    // Leaves the match for the lobby.
    void ExitPlay();
    void SelectMySkill(SkillType skill);
    // Freezes or releases the computer side while a rewarded ad plays.
    void SetAICharacterPause(bool flag);
    void SetGamePause(bool flag) { (void)flag; }
    void RemoveGameTime() {}
    void SendRankingScore(int score) { (void)score; }

    // --- Results and rewards
    // Computes the step's result and pays the step's reward into the profile.
    void CalculateGameResult(bool clear);
    // Orderings by gems or kills, most first: -1 when A has at least as many as B.
    static int CompareScoreByGem(const PlayCharacter& a, const PlayCharacter& b);
    static int CompareScoreByKill(const PlayCharacter& a, const PlayCharacter& b);
    // The end of the run: waits a second, then opens the result popup.
    engine::Routine ShowGameResult();
    void PostRunScore();

    // --- Queries for fighters and AI
    PlayCharacter* GetPlayCharacter(int index) override;
    PlayCharacter* GetNearestCharacter(PlayCharacter& me, float maxDistance) override;
    PlayCharacter* GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) override;
    PlayCharacter* GetMaxGemCharacter(PlayCharacter& me) override;
    // (The gem class is named in full: the gem template setting below shares its name.)
    ::DropItem* GetNearestGem(const engine::Vec3& pos, float maxDistance) override;
    IArenaRules* GetCurrentStage() override;

    // --- Scene settings
    engine::Ref<engine::Node> CharacterRed;  // rivals are created under it
    engine::Ref<PlayCharacter> CharacterMy;  // the player's fighter, reused for every match
    engine::TemplateRef DropItem;            // the gem template
    std::shared_ptr<engine::Material> CharacterImmortal;
    std::shared_ptr<const engine::AudioClip> StartGameClip;
    std::shared_ptr<const engine::AudioClip> StartGameCountClip, EndGameCountClip, EndGameClip,
        CharacterEnterClip;

    // --- State
    GamePlayInfo gameInfo;
    GamePlayState currentState = GamePlayState::ready;
    std::vector<engine::Ref<PlayCharacter>> characterListRed;
    std::vector<engine::Ref<PlayCharacter>> characterListNPC;
    std::vector<engine::Ref<PlayCharacter>> characterListLive;  // living player and rivals
    std::vector<engine::Ref<PlayCharacter>> characterListAll;
    std::vector<engine::Ref<PlayCharacter>> characterListPlayer;
    bool gameStart = false;  // the first count-down of the run of the application has ended
    bool respawnEnable = false;
    bool nextStepIng = false;
    int activeCharacterCount = 0;
    int dieCharacterCount = 0;
    int myRank = 0;
    std::vector<int> resultRank;  // one per finished step of the run
    int myKillCount = 0;
    GameResultInfo gameResultInfo;
    bool sendRank = true, recvRank = true;
    bool startRecording = false, gameEndReady = false, gameEndAlmost = false;
    int currentStageNo = 1;
    int currentStageStep = 1;
    engine::RoutineHandle spawnCheckCo, startGameWaitCo;
    bool isHealAdsEnable = false, isAbilityAdsEnable = false;
    // The number the next late rival gets: above every number of the match, NPC fighters included.
    int nextLateNumber = 1;
    // The step being set up opens a run (step 1, or a step started through StartNewRun).
    bool firstStepOfRun = false;
    bool newRunRequested = false;

protected:
    void Init() override;
    void OnDestroy() override;

private:
    PlayCharacter* CreateRival(const GamePlayCharacterInfo& info);
    void AddToLists(PlayCharacter* character, bool rival);
    void RestartSpawnCheck();
    // The healer (KIND 1) or the trainer (KIND 2) offers its rewarded video once per touch.
    void OfferTownAd(int kind, bool& offerOpen);
    StageInfo* CurrentStage() const;
    void CheckRespawn();
    void HookPopups();
    void LoadTown();
    void ClearGameData();
    engine::Routine StartGameWait();
    engine::Routine SpawnCheck();
    engine::Routine OpenNextStepAfter(float seconds);
    engine::Routine LoadTownAfter(float seconds);
    engine::Routine StartNextStepAfter(float seconds);
};

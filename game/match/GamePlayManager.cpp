/*
 * Runs a match step by step. StartPlay turns a stage-table row into a GamePlayInfo, GameInit
 * rebuilds the fighter lists from it, PlayReady places everyone and StartGameWait counts down to
 * the fight. Deaths arrive through Die, which ends the step through GameEnd or offers the player a
 * respawn. A won step with another after it leads through a popup to the town, and from there
 * EnterNextStep calls StartPlay again; a lost step or the last one leads to the result popup and
 * ExitPlay. currentState, the fighter lists and the routine handles are shared by these paths, so
 * a handle's old routine is stopped before a new one starts.
 */
#include "game/match/GamePlayManager.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/ai/NPCCharacter.h"
#include "game/combat/DropItem.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/SkillManager.h"
#include "game/combat/WeaponThrow.h"
#include "game/core/SceneObjectPool.h"
#include "game/core/TimeManager.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/match/GameManager.h"
#include "game/match/ReplayRecorder.h"
#include "game/match/StageInfo.h"
#include "game/match/StageList.h"
#include "game/matchinfo/GamePlayConfig.h"
#include "game/online/RankDataManager.h"
#include "game/presentation/CharacterList.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_Respawn.h"

namespace {
// Null while there is no user interface, so callers test the result and simply skip their display
// work.
UIPlay* Hud() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPlayUI() : nullptr;
}

UIPopupManager* Popups() {
    UIManager* ui = UIManager::instance();
    return ui ? ui->GetPopup() : nullptr;
}

// Goes to false before a respawn, town or next-step popup opens, and back to true once a respawn
// or town offer is answered.
void SetPauseFlag(bool enable) {
    if (UIPlay* hud = Hud()) hud->SetGamePauseFlag(enable);
}

void ShowLoadingCover(bool enable) {
    if (UIPopupManager* popups = Popups()) popups->ShowLoadingUI2(enable);
}

void PlayMusic() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayBGPlay();
}

// Matches by pointer and keeps the order of the rest; a character that is not listed changes
// nothing. The erase invalidates iterators, so this must not run inside a walk over the same list.
template <class List>
void Remove(List& list, const PlayCharacter* character) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [character](auto& r) { return r.get() == character; }),
        list.end());
}

// Takes a random entry out of POSITIONS; the origin when none is left.
engine::Vec3 TakeRandom(std::vector<engine::Vec3>& positions) {
    if (positions.empty()) return {0, 0, 0};
    // The upper bound is excluded: with 3 positions the draw is 0, 1 or 2. Erasing the drawn entry
    // keeps two fighters that share the list from getting the same one.
    int at = engine::Random::Range(0, static_cast<int>(positions.size()));
    engine::Vec3 p = positions[static_cast<size_t>(at)];
    positions.erase(positions.begin() + at);
    return p;
}

// The nearest of CANDIDATES that passes KEEP, at a straight-line distance d <= MAXDISTANCE and
// d < 1000; the first found wins a tie.
template <class Keep>
PlayCharacter* Nearest(const std::vector<engine::Ref<PlayCharacter>>& candidates, const PlayCharacter& me,
                       float maxDistance, Keep keep) {
    PlayCharacter* best = nullptr;
    float bestDistance = 1000.0f;
    engine::Vec3 from = me.node().position();
    for (const auto& ref : candidates) {
        PlayCharacter* c = ref.get();
        // The searcher is usually in the list itself, at distance 0, and would win every search if
        // it were not skipped.
        if (!c || c == &me || !keep(*c)) continue;
        float d = glm::length(c->node().position() - from);
        if (d <= maxDistance && d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}
}  // namespace

void GamePlayManager::Init() {
    IMatchRules::Install(this);
}

void GamePlayManager::OnDestroy() {
    // Withdrawn before the base class tears down, so the rules do not point at a destroyed
    // manager.
    IMatchRules::Uninstall(this);
    SceneSingleton<GamePlayManager>::OnDestroy();
}

PlayCharacter* GamePlayManager::GetMyCharacter() {
    return CharacterMy.get();
}

// --- Starting a step

void GamePlayManager::StartNewRun(int selectStageNo, int stageStep) {
    // The flag is up just for the duration of the call, in which StartPlay copies it into
    // firstStepOfRun. That way a run that begins at step 3 still counts as new, while step 3
    // reached from the town does not.
    newRunRequested = true;
    StartPlay(selectStageNo, stageStep);
    newRunRequested = false;
}

void GamePlayManager::StartPlay(int selectStageNo, int stageStep) {
    currentStageNo = selectStageNo;
    currentStageStep = stageStep;
    // Decides what GameInit resets: on a first step the kill count, the ranks and the player's
    // fighter start afresh; on later steps they carry over.
    firstStepOfRun = stageStep == 1 || newRunRequested;
    // One respawn offer for each step; CheckRespawn uses it up.
    respawnEnable = true;

    TableManager* tables = TableManager::instance();
    const TableStageInfo* row = tables ? tables->GetStageInfo(selectStageNo, stageStep) : nullptr;
    if (!row) {
        engine::Log::Error("StartPlay: no stage " + std::to_string(selectStageNo) + " step " +
                           std::to_string(stageStep));
        return;
    }
    // A new run is recorded from here on, so that it can be played again exactly.
    if (firstStepOfRun) ReplayRecorder::OnRunStart(selectStageNo, stageStep);
    // Has to come before GameInit, which takes the NPC fighters, and through PlayReady the spawn
    // points, from the current stage.
    if (StageList* stages = StageList::instance()) stages->LoadStage(row->MapIndex);

    GamePlayInfo info;
    info.gameMode = GameMode::Collectors;
    info.startPlayerCount = row->EnemyCount;
    info.totalPlayerCount = row->TotalEnemyCount;
    UserDataManager* profile = UserDataManager::instance();
    GamePlayCharacterInfo& my = info.characterMy;
    my.team = PlayerID::blue;
    my.playerIndex = 0;
    my.heightLock = true;
    if (profile) {
        my.grade = profile->GetGrade();
        my.nickName = profile->GetNickName();
        my.characterNo = profile->GetCurrentCharacterNo();
        const UserCharacterInfo* owned = profile->GetCharacterInfo(my.characterNo);
        // A fighter the profile holds no entry for plays at level 1.
        my.abilityInfo.CharacterLv = owned ? owned->lv : 1;
    }
    // Counts everyone who has entered the step so far, the player included; CreateNewCharacter
    // raises it towards totalPlayerCount.
    activeCharacterCount = info.startPlayerCount;

    // EnemyCount includes the player, who has index 0, so the loop starts at 1. An EnemyCount of 4
    // gives three rivals with indexes 1 to 3, and a TotalEnemyCount of 10 leaves six to arrive
    // later through SpawnCheck.
    for (int i = 1; i < row->EnemyCount; ++i) {
        GamePlayCharacterInfo rival = CreateEnemyInfo(my.grade);
        rival.playerIndex = i;
        if (const TableCharacterEnemyInfo* alloc = tables->GetEnemyAllocInfo(selectStageNo, stageStep))
            rival.abilityInfo = *alloc;
        info.characterListEnemy.push_back(rival);
    }
    GameInit(info);
}

GamePlayCharacterInfo GamePlayManager::CreateEnemyInfo(int grade) {
    GamePlayCharacterInfo info;
    // A handful of draws without repeats; the last one stands. With fewer fighter kinds than
    // draws, the draws stop when every kind has been drawn.
    CharacterList* catalogue = CharacterList::instance();
    int kinds = catalogue ? static_cast<int>(catalogue->characterList.size()) : 0;
    std::vector<int> candidates;
    // Fighter numbers start at 1, so 8 kinds give the candidates 1 to 8.
    for (int no = 1; no <= kinds; ++no) candidates.push_back(no);
    // The upper bound is excluded, so this is 3, 4 or 5 draws.
    int draws = engine::Random::Range(3, 6);
    for (int k = 0; k < draws && !candidates.empty(); ++k) {
        int at = engine::Random::Range(0, static_cast<int>(candidates.size()));
        info.characterNo = candidates[static_cast<size_t>(at)];
        candidates.erase(candidates.begin() + at);
    }

    TableManager* tables = TableManager::instance();
    int levels = tables ? static_cast<int>(tables->LvExpList.size()) : 0;
    // The rival's grade lies around the given one, within the level table. Grade 15 with 50 levels
    // gives low 5 and high 25, so 5 to 24 can be drawn; grade 1 gives 1 to 10. Without tables,
    // levels is 0, high falls below low and low is used.
    int low = std::max(1, grade - 10);
    int high = std::min(grade + 10, levels);
    info.grade = high > low ? engine::Random::Range(low, high) : low;
    info.nickName = tables ? tables->GetNickName() : std::string();
    info.team = PlayerID::red;
    info.heightLock = true;
    return info;
}

// Builds starting and late rivals alike. They hang under CharacterRed, whose children GameInit
// destroys, so a rival does not carry over into the next step. Showing, placing and readying it is
// left to the caller.
PlayCharacter* GamePlayManager::CreateRival(const GamePlayCharacterInfo& info) {
    engine::Node* parent = CharacterRed.get();
    engine::Node* node = engine::Node::Create("Character_" + std::to_string(info.playerIndex), parent);
    auto* rival = node->AddComponent<PlayCharacter>();
    rival->SetCharacterInfo(info);
    rival->CreateCharacter(true);
    rival->ResetCharacter(firstStepOfRun);
    return rival;
}

// The lists answer different questions: Red holds rivals for spawning and finding a killer, Live
// decides when the step ends, All serves lookups by index, and Player leaves NPC fighters out. NPC
// fighters do not pass through here; GameInit puts them into their own list and All.
void GamePlayManager::AddToLists(PlayCharacter* character, bool rival) {
    engine::Ref<PlayCharacter> ref(character);
    if (rival) characterListRed.push_back(ref);
    characterListLive.push_back(ref);
    characterListAll.push_back(ref);
    characterListPlayer.push_back(ref);
}

namespace {
// A fighter has two or three throws out at once: a lob lies where it landed for a while, a
// boomerang is still flying back when the next one leaves.
constexpr int kThrowsOut = 3;

size_t WeaponsOut(const PlayCharacter& fighter) {
    // A fighter that throws 2 weapons at a time needs 3 * 2 = 6.
    return static_cast<size_t>(kThrowsOut * fighter.WeaponsPerThrow());
}
}  // namespace

void GamePlayManager::PrewarmWeapons() {
    SceneObjectPool* pool = SceneObjectPool::GetOrCreate();
    if (!pool) return;
    // Shares are added up by template name first, so that two fighters with the same weapon,
    // needing 6 and 3, lead to a single request for 9.
    std::unordered_map<std::string, size_t> need;
    for (const auto& ref : characterListPlayer)
        if (PlayCharacter* fighter = ref.get(); fighter && !fighter->WeaponTemplateName().empty())
            need[fighter->WeaponTemplateName()] += WeaponsOut(*fighter);
    for (const auto& [name, count] : need) pool->Prewarm(name, count);
}

void GamePlayManager::ReturnWeaponsStillOut() {
    // Thrown by fighters that died, lying where they landed, or let go in the very frame the last
    // match was cleared away: left out, they would stand, fly and hurt in the next one.
    for (WeaponThrow* weapon : engine::World::Get().FindObjectsOfType<WeaponThrow>()) weapon->ReturnToPool();
}

void GamePlayManager::GameInit(const GamePlayInfo& info) {
    ReturnWeaponsStillOut();
    gameInfo = info;
    currentState = GamePlayState::ready;
    // The lists outlive a step, so all four are emptied before the first AddToLists; otherwise the
    // last step's fighters would still count as living.
    characterListRed.clear();
    characterListLive.clear();
    characterListAll.clear();
    characterListPlayer.clear();

    PlayCharacter* my = GetMyCharacter();
    if (my) {
        // Every fighter stays inactive until PlayReady has given it a place, so nobody shows up
        // where the last step left them.
        my->node().SetActive(false);
        AddToLists(my, false);
        // On later steps the player keeps the fighter as it came out of the previous step. The
        // height lock alone must be set again, because LoadTown switched it off.
        if (firstStepOfRun)
            my->SetCharacterInfo(info.characterMy);
        else
            my->SetHeightLock(true);
    }

    // Walks backwards because each DestroyImmediate shifts the children behind it down by one; a
    // forward walk would skip every second one. The old rivals have to be gone before new ones are
    // created under the same parent.
    if (engine::Node* red = CharacterRed.get())
        for (int i = red->childCount() - 1; i >= 0; --i) engine::DestroyImmediate(red->child(i));
    for (const GamePlayCharacterInfo& entry : info.characterListEnemy) {
        PlayCharacter* rival = CreateRival(entry);
        rival->node().SetActive(false);
        AddToLists(rival, true);
    }

    // NPC fighters follow the starting rivals; late rivals are numbered above all of them.
    characterListNPC.clear();
    if (StageInfo* stage = CurrentStage()) characterListNPC = stage->GetNPCList();
    // Rivals use 1 to the size of their list, so with three rivals the first NPC fighter gets 4.
    // With two NPC fighters the counter ends at 6, which becomes the first number for a late
    // rival.
    int npcNumber = static_cast<int>(info.characterListEnemy.size()) + 1;
    for (const auto& ref : characterListNPC) {
        PlayCharacter* npc = ref.get();
        if (!npc) continue;
        if (auto* neutral = dynamic_cast<NPCCharacter*>(npc)) neutral->SetNPCCharacterInfo(npcNumber);
        ++npcNumber;
        npc->node().SetActive(false);
        characterListAll.push_back(ref);
    }
    nextLateNumber = npcNumber;
    // Runs once characterListPlayer is filled, since the number of weapons is worked out from it.
    PrewarmWeapons();

    startRecording = gameEndReady = gameEndAlmost = false;
    // Kills and ranks add up over the steps of a run, and CalculateGameResult reads the whole list
    // of ranks, so they are cleared at the start of a run and not at every step.
    if (firstStepOfRun) {
        myKillCount = 0;
        resultRank.clear();
    }
    sendRank = recvRank = false;
    // Deaths are counted for one step, since the player's rank and the alive count are worked out
    // against this step's totalPlayerCount.
    dieCharacterCount = 0;

    if (UIManager* ui = UIManager::instance()) ui->InitPlay();
    // The HUD sits below the match: its skill cards, buttons and roulette reach up through these.
    if (UIPlay* hud = Hud()) {
        // The HUD keeps these handlers, so each one that needs the manager tests its reference
        // first: a button may be pressed after the manager is gone.
        engine::Ref<GamePlayManager> self(this);
        hud->onSelectSkill = [self](SkillType skill) {
            if (self) self->SelectMySkill(skill);
        };
        hud->onHome = [self] {
            if (self) self->ExitPlay();
        };
        hud->onGamePause = [](bool pause) {
            if (GameManager* flow = GameManager::instance()) flow->SetGamePause(pause);
        };
        hud->randomSkills = [](int count) {
            SkillManager* skills = SkillManager::instance();
            return skills ? skills->GetSkillType2(count) : std::vector<SkillType>{};
        };
    }
    HookPopups();
    if (my && firstStepOfRun) {
        my->CreateCharacter(true);
        my->ResetCharacter(true);
        // A new run faces the fighter as a new one: the last run's heading does not carry over.
        my->node().SetEulerAngles({0, 0, 0});
    }

    PlayReady();
    PlayMusic();
    if (FBInit* analytics = FBInit::instance())
        analytics->LogEvent("GameStart", std::nullopt, {{"StageNo", std::to_string(currentStageNo)}});
}

void GamePlayManager::PlayReady() {
    StageInfo* stage = CurrentStage();
    std::vector<engine::Vec3> spawns;
    // One place for each rival plus one for the player, who draws first. If the stage returns
    // fewer, the fighters left over stand at the origin.
    if (stage) spawns = stage->GetPlayerSpawnZoneList(static_cast<int>(characterListRed.size()) + 1);
    if (PlayCharacter* my = GetMyCharacter()) {
        my->node().SetActive(true);
        my->node().SetPosition(TakeRandom(spawns));
    }
    for (const auto& rival : characterListRed) {
        if (!rival) continue;
        rival->node().SetActive(true);
        rival->node().SetPosition(TakeRandom(spawns));
    }

    std::vector<engine::Vec3> npcSpawns;
    if (stage) npcSpawns = stage->GetNPCSpawnZoneList(static_cast<int>(characterListNPC.size()));
    for (const auto& npc : characterListNPC) {
        if (!npc) continue;
        npc->node().SetActive(true);
        npc->node().SetPosition(TakeRandom(npcSpawns));
    }

    if (stage) stage->StartPlay();
    // Set after the player has been given a position, so the camera starts from the new place.
    if (PlayCharacter* my = GetMyCharacter()) my->SetCamera();
    // A count-down still running from an earlier start is stopped first; two at once would ready
    // every fighter twice.
    if (startGameWaitCo) StopRoutine(startGameWaitCo);
    startGameWaitCo = StartRoutine(StartGameWait());
}

// Takes two seconds: SetReady(1) at once, SetReady(2) after one second, SetReady(3) and the play
// state after two. currentState stays ready until then, and GameEnd or ExitPlay can stop the
// routine at either wait.
engine::Routine GamePlayManager::StartGameWait() {
    if (UIPlay* hud = Hud()) {
        hud->ResetPlayUI();
        hud->SetReady(1);
    }
    PlayCharacter* my = GetMyCharacter();
    if (my) {
        my->Stop();
        my->Show();
    }
    for (const auto& npc : characterListNPC)
        if (npc) npc->Show();
    for (const auto& rival : characterListRed)
        if (rival) rival->Show();
    co_await engine::Wait(1.0f);

    // The HUD is asked for again after each wait instead of being kept, since it may be gone by
    // the time the routine resumes.
    if (UIPlay* hud = Hud()) hud->SetAliveCount(gameInfo.totalPlayerCount - dieCharacterCount);
    if (SoundManager* sound = SoundManager::instance(); sound && StartGameClip)
        sound->PlayEffectSound(StartGameClip, 0);
    if (UIPlay* hud = Hud()) hud->SetReady(2);
    co_await engine::Wait(1.0f);

    if (UIPlay* hud = Hud()) {
        hud->SetReady(3);
        hud->ShowGameTime();
    }
    // From here on SpawnCheck may let late rivals in.
    currentState = GamePlayState::play;
    // A fighter its own brain drives (the game playing itself) takes no orders from the sticks:
    // at rest they would stand it still every frame.
    if (PlayController* controls = PlayController::instance(); controls && GetMyCharacter())
        controls->SetCharacter(GetMyCharacter()->AICharacterIns ? nullptr : GetMyCharacter());
    // A snapshot: a fighter's readying must not disturb the walk.
    std::vector<engine::Ref<PlayCharacter>> all = characterListAll;
    for (const auto& ref : all) {
        PlayCharacter* c = ref.get();
        if (!c) continue;
        // The argument is false for the player's own fighter and true for all others.
        c->Ready(c != GetMyCharacter());
    }
    // While this is false, GetNearestCharacter, GetNearestCharacterOnly and GetNearestGem return
    // null, so fighters find no targets.
    gameStart = true;
    RestartSpawnCheck();
}

void GamePlayManager::RestartSpawnCheck() {
    // Keeps a single check running; two loops side by side could let in two rivals each second.
    if (spawnCheckCo) StopRoutine(spawnCheckCo);
    spawnCheckCo = StartRoutine(SpawnCheck());
}

engine::Routine GamePlayManager::SpawnCheck() {
    // Lets in at most one rival a second. With 4 starting and 10 in total, one death leaves 3
    // living, so a newcomer brings that back to 4 and activeCharacterCount to 5. At 10 no more
    // arrive, however many die. The loop has no end of its own: SetAICharacterPause and
    // ClearGameData stop it.
    for (;;) {
        co_await engine::Wait(1.0f);
        // Only while the step is being fought: once it is decided, a late rival let in would stand
        // in the emptied arena and follow the player into the town (the check is restarted
        // whenever the computer side is released, in the town too).
        if (currentState == GamePlayState::play && activeCharacterCount < gameInfo.totalPlayerCount &&
            static_cast<int>(characterListLive.size()) < gameInfo.startPlayerCount)
            CreateNewCharacter();
    }
}

void GamePlayManager::CreateNewCharacter() {
    TableManager* tables = TableManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    // Late rivals are graded around the average level of the profile's characters, where the
    // starting ones use the player's grade.
    GamePlayCharacterInfo info = CreateEnemyInfo(profile ? profile->GetCharacterLvAvg() : 1);
    if (tables)
        if (const TableCharacterEnemyInfo* alloc =
                tables->GetEnemyAllocInfo(currentStageNo, currentStageStep))
            info.abilityInfo = *alloc;
    // Late rivals are numbered above every number in use (NPC fighters included).
    info.playerIndex = std::max(nextLateNumber, activeCharacterCount + 1);
    nextLateNumber = info.playerIndex + 1;

    PlayCharacter* rival = CreateRival(info);
    rival->node().SetActive(true);
    AddToLists(rival, true);
    if (StageInfo* stage = CurrentStage()) rival->node().SetPosition(stage->GetPlayerSpawnPostion());
    // Joins a fight already under way, so it is shown and readied at once, without the count-down
    // the starting rivals wait for.
    rival->Show();
    rival->Ready(true);
    // Counts arrivals, not the living: Die does not lower it, which is what lets the step run out
    // of late rivals.
    activeCharacterCount += 1;
    // The others' weapons are out already: room for the newcomer's own share is enough.
    if (SceneObjectPool* pool = SceneObjectPool::GetOrCreate(); pool && !rival->WeaponTemplateName().empty())
        pool->Prewarm(rival->WeaponTemplateName(), WeaponsOut(*rival));
}

// --- Deaths and the end of a step

void GamePlayManager::Die(PlayCharacter& character, int enemy) {
    if (gameInfo.gameMode != GameMode::Collectors) return;
    // Comes first because both the win test below and CheckRespawn judge by how many are left in
    // this list.
    Remove(characterListLive, &character);
    bool victimIsNPC = character.GetTeamSide() == PlayerID::npc;

    PlayCharacter* killer = nullptr;
    if (enemy == 0) {
        killer = GetMyCharacter();
        // Counts for every victim, NPC fighters included, though the kill messages leave those
        // out.
        myKillCount += 1;
    } else if (enemy > 0) {
        for (const auto& rival : characterListRed)
            if (rival && rival->GetPlayerIndex() == enemy) {
                killer = rival.get();
                break;
            }
    }
    // Copied here because the last kill message is shown after the victim's node has been handed
    // to Destroy.
    std::string victimName = character.GetCharacterInfo().nickName;
    if (killer && !victimIsNPC)
        if (UIPlay* hud = Hud()) hud->SetKillInfo(killer->GetCharacterInfo().nickName, victimName);

    if (&character == GetMyCharacter()) {
        // With 10 fighters and 6 already dead the player ranks 4th. The player's own death is not
        // added to dieCharacterCount, so the player still counts as one of the four and the HUD's
        // alive count holds if a respawn follows.
        myRank = gameInfo.totalPlayerCount - dieCharacterCount;
        CheckRespawn();
        return;
    }

    dieCharacterCount += 1;
    if (UIPlay* hud = Hud()) hud->SetAliveCount(gameInfo.totalPlayerCount - dieCharacterCount);
    // One fighter left decides the step. The victim's node is not destroyed on this path; GameInit
    // clears the rivals' nodes before the next step.
    if (characterListLive.size() == 1) {
        GameEnd(true);
        return;
    }

    if (victimIsNPC) {
        Remove(characterListNPC, &character);
    } else {
        // characterListRed keeps its entry for the dead rival, which is why walks over that list
        // test each reference.
        Remove(characterListAll, &character);
        Remove(characterListPlayer, &character);
    }
    engine::Destroy(&character.node());
    if (enemy == 0 && !victimIsNPC)
        if (UIPlay* hud = Hud(); hud && GetMyCharacter())
            hud->SetKillUserInfo(GetMyCharacter()->GetCharacterInfo().nickName, victimName);
}

void GamePlayManager::CheckRespawn() {
    // The player has already left the live list, so this asks for at least two opponents. With a
    // single rival remaining the step is lost without an offer.
    if (!respawnEnable || characterListLive.size() < 2) {
        GameEnd(false);
        return;
    }
    // Used up by making the offer, not by accepting it.
    respawnEnable = false;
    SetPauseFlag(false);
    UIPopupManager* popups = Popups();
    engine::Ref<GamePlayManager> self(this);
    auto answer = [self](int result) {
        if (!self) return;
        SetPauseFlag(true);
        // Only 1 accepts, at the price of one key; any other answer loses the step with the rank
        // Die stored in myRank.
        if (result == 1) {
            if (UserDataManager* profile = UserDataManager::instance()) profile->UseKey(1);
            if (PlayCharacter* my = self->GetMyCharacter()) my->Respawn(true);
        } else {
            // A failed video leaves the offer on screen; the step is lost all the same, so it
            // goes rather than linger under the result.
            if (UIPopupManager* p = Popups()) p->ClosePopup_Respawn();
            self->GameEnd(false);
        }
    };
    if (popups)
        popups->OpenPopup_Respawn(1, 0, answer);
    else
        answer(0);  // no popup to ask with: the offer cannot be taken
}

void GamePlayManager::Respawned(PlayCharacter& character) {
    engine::Ref<PlayCharacter> ref(&character);
    // A second entry for the same fighter would keep the list's size at 2 when that fighter stands
    // alone, and the step would not end.
    if (std::none_of(characterListLive.begin(), characterListLive.end(),
                     [&](auto& r) { return r.get() == &character; }))
        characterListLive.push_back(ref);
}

void GamePlayManager::GameEnd(bool clear) {
    // Stands before the state check, so a call that comes after the step was decided still stops
    // the last survivor.
    if (characterListLive.size() == 1) {
        if (StageInfo* stage = CurrentStage()) stage->EndPlay();
        for (const auto& c : characterListLive)
            if (c) c->Stop();
    }
    // Lets the rest run once for each step; a second pass would pay the rewards and raise the step
    // number again.
    if (currentState == GamePlayState::gameend) return;
    currentState = GamePlayState::gameend;
    // Decided during the count-down (a tool's kill): the count-down must not go on to start play,
    // which would stand the fallen up again with full health.
    if (startGameWaitCo) StopRoutine(startGameWaitCo);
    startGameWaitCo = {};

    if (clear) {
        if (UIPopupManager* popups = Popups()) popups->ClosePopup_Respawn();
        // Must precede CalculateGameResult, which takes the last entry as the rank of this step.
        resultRank.push_back(1);
    } else {
        resultRank.push_back(myRank);
    }
    CalculateGameResult(clear);
    if (UIPlay* hud = Hud()) hud->ResetPlayUI();

    if (!clear) {
        StartRoutine(ShowGameResult());
        return;
    }

    UserDataManager* profile = UserDataManager::instance();
    // Progress only moves forward: a replay of an earlier stage leaves the campaign where it is.
    bool campaignStage = profile && currentStageNo == profile->GetCurrentStageNo();
    // With step 1 stored, winning step 2 stores 2; winning step 1 again later leaves it at 2.
    if (campaignStage && profile->GetCurrentStageStep() < currentStageStep)
        profile->SetCurrentStageStep(currentStageStep);
    // From here on this names the step to come: OpenNextStepAfter shows it and EnterNextStep
    // starts it. Rewards and the analytics event had to be handled before, as they belong to the
    // step just fought.
    currentStageStep += 1;

    TableManager* tables = TableManager::instance();
    // No table row for the raised number means that the step just won was the stage's last.
    if (tables && tables->GetStageInfo(currentStageNo, currentStageStep)) {
        SetPauseFlag(false);
        StartRoutine(OpenNextStepAfter(1.0f));
        return;
    }
    // True only with a profile, so the pointer needs no second test. Step 0 means that no step of
    // the new stage has been won yet.
    if (campaignStage) {
        profile->SetCurrentStageNo(currentStageNo + 1);
        profile->SetCurrentStageStep(0);
    }
    if (GameManager* flow = GameManager::instance()) flow->SetVictory();
    StartRoutine(ShowGameResult());
}

// The step number has already been raised, so winning step 1 of 3 opens the popup with 2 and 3.
engine::Routine GamePlayManager::OpenNextStepAfter(float seconds) {
    co_await engine::Wait(seconds);
    TableManager* tables = TableManager::instance();
    int steps = tables ? tables->GetStageStepCount(currentStageNo) : 0;
    if (UIPopupManager* popups = Popups()) popups->OpenPopup_StageNextStep(currentStageStep, steps);
}

// --- Results and rewards

void GamePlayManager::CalculateGameResult(bool clear) {
    (void)clear;
    UserDataManager* profile = UserDataManager::instance();
    GamePlayConfig* config = GamePlayConfig::instance();
    TableManager* tables = TableManager::instance();

    GameResultInfo result;
    PlayCharacter* my = GetMyCharacter();
    result.myCharacterNo = my ? my->GetCharacterNo() : 0;
    result.rank = resultRank.empty() ? 0 : resultRank.back();
    result.killCount = myKillCount;
    // Grade and experience are read before anything is paid, so the result holds the values from
    // before this step.
    result.prevGrade = profile ? profile->GetGrade() : 0;
    result.prevExp = profile ? profile->GetExp() : 0;
    result.recording = startRecording;

    // The record shows the whole run; the profile is paid only this step's reward, so each step
    // of a run is paid once.
    int stepGold = 0, stepExp = 0, stepKey = 0;
    // With ranks 1, 1 and 3, result.gold sums three rewards while stepGold takes the third alone,
    // the first two having been paid when their steps ended. A rank without a reward entry adds
    // nothing.
    for (size_t i = 0; i < resultRank.size(); ++i) {
        const GamePlayConfig::GameRewardInfo* reward =
            config ? config->GetRewardInfo(resultRank[i]) : nullptr;
        if (!reward) continue;
        result.gold += reward->rewardGold;
        result.exp += reward->rewardExp;
        result.keyAmount += reward->rewardKey;
        if (i + 1 == resultRank.size()) {
            stepGold = reward->rewardGold;
            stepExp = reward->rewardExp;
            stepKey = reward->rewardKey;
        }
    }

    if (profile) {
        if (stepGold > 0) profile->AddGold(stepGold);
        // Keys go only toward the current chest, and only once its wait is over.
        const TableChestInfo* chest = tables ? tables->GetChestInfo(profile->GetChestStep()) : nullptr;
        int now = 0;
        if (TimeManager* clock = TimeManager::instance()) now = clock->GetCurrentTime();
        int held = profile->GetKey();
        // The wait is over when opening time plus waiting time is not later than now: 1000 + 600 -
        // 1700 = -100 passes, while at 1500 the result is 100 and no keys are paid.
        if (chest && profile->GetChestOpenTime() + chest->waitTime - now <= 0 && held < chest->needKey &&
            result.keyAmount > 0) {
            // A chest that needs 10 keys with 8 held has room for 2. A run total of 5 is then
            // shown as 2, and a step reward of 3 pays 2.
            int room = chest->needKey - held;
            result.keyAmount = std::min(result.keyAmount, room);
            int paid = std::min(stepKey, room);
            if (paid > 0) profile->AddKey(paid);
        }
        if (stepExp > 0) {
            // Experience goes in first, so that UpgradeGrade judges by the new amount.
            profile->AddExp(stepExp);
            profile->UpgradeGrade();
        }
    }
    // Kept in the member because ShowGameResult opens its popup a second later.
    gameResultInfo = result;

    if (FBInit* analytics = FBInit::instance())
        analytics->LogEvent("GameResult", std::nullopt,
                            {{"StageNo", std::to_string(currentStageNo)},
                             {"Step", std::to_string(currentStageStep)},
                             {"Rank", std::to_string(result.rank)}});
}

engine::Routine GamePlayManager::ShowGameResult() {
    SetPauseFlag(false);
    // Posted before the wait, so the score does not depend on the routine living through that
    // second.
    PostRunScore();
    co_await engine::Wait(1.0f);
    if (UserDataManager* profile = UserDataManager::instance()) profile->UpdateBattleCount();
    if (SoundManager* sound = SoundManager::instance()) sound->StopBG();
    if (UIPlay* hud = Hud()) hud->ReadyGameResult();
    // The advert's outcome is ignored; the result popup opens whatever it was.
    if (AdManager* ads = AdManager::instance()) ads->ShowInterstitial([](int) {});
    if (UIPopupManager* popups = Popups()) popups->OpenPopup_GameResult(gameResultInfo);
}

// The run is over: the leaderboard gets the player's total earned experience (over all grades,
// the profile's experience counts on from grade to grade), so the board ranks how far players
// have come. The manager keeps it until the server has taken it.
void GamePlayManager::PostRunScore() {
    UserDataManager* profile = UserDataManager::instance();
    RankDataManager* rank = RankDataManager::instance();
    if (profile && rank) rank->PostScore(profile->GetExp());
}

int GamePlayManager::CompareScoreByGem(const PlayCharacter& a, const PlayCharacter& b) {
    return a.GetCurrentGemItemCount() >= b.GetCurrentGemItemCount() ? -1 : 1;
}

int GamePlayManager::CompareScoreByKill(const PlayCharacter& a, const PlayCharacter& b) {
    return a.GetKillCount() >= b.GetKillCount() ? -1 : 1;
}

// --- The town between steps

void GamePlayManager::RunNextStep() {
    // Arms EnterNextStep again; its guard would otherwise still be set from the previous town
    // visit and the player could not leave.
    nextStepIng = false;
    if (PlayCharacter* my = GetMyCharacter()) my->node().SetActive(false);
    ShowLoadingCover(true);
    StartRoutine(LoadTownAfter(0.5f));
}

engine::Routine GamePlayManager::LoadTownAfter(float seconds) {
    co_await engine::Wait(seconds);
    ShowLoadingCover(false);
    LoadTown();
}

void GamePlayManager::LoadTown() {
    if (UIPlay* hud = Hud()) hud->ResetPlayUI();
    StageInfo* town = nullptr;
    if (StageList* stages = StageList::instance()) {
        // The arena is cleared before the town is loaded in its place.
        stages->ClearStage();
        town = stages->LoadTownStage();
    }
    // Keeps SpawnCheck from adding rivals while the player is in town.
    currentState = GamePlayState::ready;
    PlayCharacter* my = GetMyCharacter();
    if (my) my->SetHeightLock(false);
    startRecording = gameEndReady = gameEndAlmost = false;
    // Both stands get a fresh offer on each visit to the town.
    isHealAdsEnable = isAbilityAdsEnable = true;
    if (my) {
        std::vector<engine::Vec3> spawns;
        if (town) spawns = town->GetPlayerSpawnZoneList(1);
        my->node().SetPosition(spawns.empty() ? engine::Vec3{0, 0, 0} : spawns.front());
        my->node().SetActive(true);
        my->Show();
        my->SetCamera();
        my->Ready(false);
    }
    if (UIPlay* hud = Hud()) hud->ShowTownUI(true);
    PlayMusic();
}

void GamePlayManager::OfferTownAd(int kind, bool& offerOpen) {
    if (!offerOpen) return;
    // OFFEROPEN is the stand's own flag, passed by reference. Closing it before the popup opens
    // keeps further touches of the stand from opening another one.
    offerOpen = false;
    if (PlayCharacter* my = GetMyCharacter()) my->OnStand();
    SetPauseFlag(false);
    PlayController* controls = PlayController::instance();
    if (controls) {
        controls->Stop();
        controls->SetEnable(false);
    }
    engine::Ref<GamePlayManager> self(this);
    auto answer = [self, kind](int result) {
        if (!self) return;
        // A video that failed leaves the offer on screen for another try; it answers again.
        if (result == 0) return;
        SetPauseFlag(true);
        if (PlayController* c = PlayController::instance()) c->SetEnable(true);
        PlayCharacter* my = self->GetMyCharacter();
        // A reward that was taken leaves the flag closed, so each stand pays out once a visit.
        // Kind 1 refills health, kind 2 offers a skill.
        if (result == 1) {
            if (my && kind == 1) my->RefillHPFull();
            if (my && kind == 2) my->ShowSelectSkill();
        } else {
            // Declined or failed: touching the stand again asks again.
            (kind == 1 ? self->isHealAdsEnable : self->isAbilityAdsEnable) = true;
        }
    };
    if (UIPopupManager* popups = Popups())
        popups->OpenPopup_RewardAds(kind, answer);
    else
        answer(0);
}

void GamePlayManager::CheckHealer() {
    OfferTownAd(1, isHealAdsEnable);
}

void GamePlayManager::CheckAbility() {
    OfferTownAd(2, isAbilityAdsEnable);
}

void GamePlayManager::EnterNextStep() {
    // The start is half a second away; a second call in that time would otherwise start the step
    // twice.
    if (nextStepIng) return;
    nextStepIng = true;
    ShowLoadingCover(true);
    StartRoutine(StartNextStepAfter(0.5f));
}

engine::Routine GamePlayManager::StartNextStepAfter(float seconds) {
    co_await engine::Wait(seconds);
    ShowLoadingCover(false);
    // GameEnd has already raised the step number. As it is above 1 and no new run was requested,
    // the kills and ranks go on.
    StartPlay(currentStageNo, currentStageStep);
}

// --- Leaving, clearing, pausing

void GamePlayManager::HookPopups() {
    // The match popups sit below the match: their buttons reach up through these.
    UIPopupManager* popups = Popups();
    if (!popups) return;
    engine::Ref<GamePlayManager> self(this);
    if (popups->Popup_Respawn)
        if (auto* respawn = popups->Popup_Respawn->GetComponent<UIPopup_Respawn>())
            respawn->onAICharacterPause = [self](bool pause) {
                if (self) self->SetAICharacterPause(pause);
            };
    if (popups->Pop_StageNextStep)
        if (auto* next = popups->Pop_StageNextStep->GetComponent<UIPopupStageNextStep>())
            next->onRunNextStep = [self] {
                if (self) self->RunNextStep();
            };
    if (popups->Pop_GameResult)
        if (auto* result = popups->Pop_GameResult->GetComponent<UIPopupGameResult>())
            result->onExitPlay = [self] {
                if (self) self->ExitPlay();
            };
}

void GamePlayManager::ExitPlay() {
    // A count-down left running would switch to play after the match had been cleared away.
    if (startGameWaitCo) StopRoutine(startGameWaitCo);
    if (AdManager* ads = AdManager::instance()) ads->ShowInterstitial([](int) {});
    // Clears fighters, weapons and stage before the application flow brings the lobby back.
    ClearGameData();
    if (GameManager* flow = GameManager::instance()) flow->GameEnd();
}

void GamePlayManager::ClearGameData() {
    if (UIPlay* hud = Hud()) hud->ResetPlayUI();
    // Walks a copy, so that a change to the live list during Clear cannot break the loop.
    std::vector<engine::Ref<PlayCharacter>> live = characterListLive;
    for (const auto& ref : live) {
        PlayCharacter* c = ref.get();
        if (!c) continue;
        c->Clear();
        // The player's fighter is cleared but not destroyed, since the next run uses the same one
        // again.
        if (c != GetMyCharacter()) engine::Destroy(&c->node());
    }
    ReturnWeaponsStillOut();
    if (StageList* stages = StageList::instance()) stages->ClearStage();
    characterListRed.clear();
    characterListLive.clear();
    if (PlayController* controls = PlayController::instance()) controls->Stop();
    // Leaving in the middle of a fight keeps currentState at play, and the live list is now empty.
    // A check still running would take that as room for late rivals and create them.
    if (spawnCheckCo) StopRoutine(spawnCheckCo);
}

void GamePlayManager::SelectMySkill(SkillType skill) {
    if (PlayCharacter* my = GetMyCharacter()) my->UseSkill(skill);
}

// Halts or releases the stage, the living fighters and the arrival of late rivals together. The
// release starts a new SpawnCheck, so the next rival is at least a full second away.
void GamePlayManager::SetAICharacterPause(bool flag) {
    if (StageInfo* stage = CurrentStage()) stage->SetPause(flag);
    for (const auto& c : characterListLive)
        if (c) c->SetAIPause(flag);
    if (flag) {
        if (spawnCheckCo) StopRoutine(spawnCheckCo);
    } else {
        RestartSpawnCheck();
    }
}

// --- Queries

PlayCharacter* GamePlayManager::GetPlayCharacter(int index) {
    // Index 0 finds the player. Rivals that Die has removed are no longer in this list, so their
    // index returns null.
    for (const auto& c : characterListAll)
        if (c && c->GetPlayerIndex() == index) return c.get();
    return nullptr;
}

PlayCharacter* GamePlayManager::GetNearestCharacter(PlayCharacter& me, float maxDistance) {
    if (!gameStart) return nullptr;
    // NPC fighters qualify here if they are listed as living; GetNearestCharacterOnly leaves them
    // out.
    return Nearest(characterListLive, me, maxDistance,
                   [](const PlayCharacter& c) { return c.IsDetectable(); });
}

PlayCharacter* GamePlayManager::GetNearestCharacterOnly(PlayCharacter& me, float maxDistance) {
    if (!gameStart) return nullptr;
    return Nearest(characterListLive, me, maxDistance, [](const PlayCharacter& c) {
        return c.IsDetectable() && c.GetTeamSide() != PlayerID::npc;
    });
}

PlayCharacter* GamePlayManager::GetMaxGemCharacter(PlayCharacter& me) {
    // Chooses by distance, not by who holds the most: the nearest detectable fighter with 5 gems
    // or more. The limit passed in is open, but Nearest still ignores anyone 1000 or farther away.
    return Nearest(characterListPlayer, me, std::numeric_limits<float>::max(),
                   [](const PlayCharacter& c) { return c.GetCurrentGemItemCount() > 4 && c.IsDetectable(); });
}

::DropItem* GamePlayManager::GetNearestGem(const engine::Vec3& pos, float maxDistance) {
    if (!gameStart) return nullptr;
    StageInfo* stage = CurrentStage();
    return stage ? stage->GetNearestGem(pos, maxDistance) : nullptr;
}

IArenaRules* GamePlayManager::GetCurrentStage() {
    return CurrentStage();
}

StageInfo* GamePlayManager::CurrentStage() const {
    // Looked up at each call instead of being stored, because StartPlay, LoadTown and
    // ClearGameData change the stage. Callers must expect null.
    StageList* stages = StageList::instance();
    return stages ? stages->GetCurrentStage() : nullptr;
}

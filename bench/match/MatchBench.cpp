// One frame of a whole headless match in steady state: the main scene as the game runs it, in the
// largest arena (the widest battle area), with the player's fighter on autoplay, 15 rivals and the
// arena's NPCs, from the end of the count-down until fewer than 12 fighters are left; then a new
// match is set up outside the timing. Reports the median frame, the speed against real time and
// the heap allocations per frame (operator new is counted while a frame runs).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "game/combat/PlayCharacter.h"
#include "game/data/TableManager.h"
#include "game/match/AutoPlay.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/match/StageInfo.h"
#include "game/match/StageList.h"
#include "game/profile/UserDataManager.h"

// The replaced operators below pair malloc with free; GCC reads the inlined pair as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {
namespace fs = std::filesystem;
constexpr float kDelta = 1.0f / 60;
constexpr int kRivals = 15;
constexpr int kSteadyMinimum = 12;  // fighters alive for the match to count as steady

void Step() {
    engine::World::Get().Step(kDelta);
    AutoPlay::Tick();
}

bool SetUpGame() {
    engine::Content::SetRoot(fs::path(ARENA_SOURCE_DIR) / "content");
    std::string pattern = (fs::temp_directory_path() / "arena-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    engine::Content::SetUserDataDir(pattern);
    engine::Layers::LoadFile("config/layers.json");
    engine::Random::Seed(1);
    engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-01-01T12:00:00"));
    engine::Application::headless = true;
    engine::Screen::SetSize(1280, 720);
    engine::Log::SetEcho(false);
    AutoPlay::Enable("");
    AutoPlay::SetLobbyPlay(false);
    if (!engine::SceneManager::LoadSceneFile("main")) return false;
    for (int i = 0; i < 60 * 30; ++i) {
        if (GameManager* flow = GameManager::instance(); flow && flow->IsLoaded()) return true;
        Step();
    }
    return false;
}

// The arena with the widest battle area; 0 when none loads.
int LargestArena(std::string& name) {
    StageList* stages = StageList::instance();
    if (!stages) return 0;
    int best = 0;
    float widest = 0;
    for (int i = 1; i <= static_cast<int>(stages->stageList.size()); ++i) {
        StageInfo* arena = stages->LoadStage(i);
        if (arena && arena->startBattleAreaSize > widest) {
            widest = arena->startBattleAreaSize;
            best = i;
            name = arena->node().name();
        }
    }
    stages->ClearStage();
    return best;
}

// Sets up a match of the player and 15 rivals in ARENA, as a step of stage 1 is set up, and runs
// its count-down.
bool StartMatch(int arena) {
    GamePlayManager* match = GamePlayManager::instance();
    StageList* stages = StageList::instance();
    TableManager* tables = TableManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    if (!match || !stages || !tables || !profile) return false;
    // An ended match goes back to the lobby through its result, which autoplay closes; one still
    // going is left at once.
    if (match->GetCurrentState() == GamePlayState::play) match->ExitPlay();
    for (int i = 0; i < 60 * 10 && stages->GetCurrentStage(); ++i) Step();
    for (int i = 0; i < 10; ++i) Step();
    if (stages->GetCurrentStage()) return false;
    stages->LoadStage(arena);
    match->currentStageNo = 1;
    match->currentStageStep = 1;
    match->firstStepOfRun = true;
    match->respawnEnable = false;

    GamePlayInfo info;
    info.gameMode = GameMode::Collectors;
    info.startPlayerCount = kRivals + 1;
    info.totalPlayerCount = kRivals + 1;
    GamePlayCharacterInfo& my = info.characterMy;
    my.team = PlayerID::blue;
    my.playerIndex = 0;
    my.heightLock = true;
    my.grade = profile->GetGrade();
    my.nickName = profile->GetNickName();
    my.characterNo = profile->GetCurrentCharacterNo();
    my.abilityInfo.CharacterLv = 1;
    match->activeCharacterCount = info.startPlayerCount;
    for (int i = 1; i <= kRivals; ++i) {
        GamePlayCharacterInfo rival = match->CreateEnemyInfo(my.grade);
        rival.playerIndex = i;
        if (const TableCharacterEnemyInfo* alloc = tables->GetEnemyAllocInfo(1, 1))
            rival.abilityInfo = *alloc;
        info.characterListEnemy.push_back(rival);
    }
    match->GameInit(info);
    for (int i = 0; i < 60 * 10 && match->GetCurrentState() != GamePlayState::play; ++i) Step();
    return match->GetCurrentState() == GamePlayState::play;
}

bool Steady() {
    GamePlayManager* match = GamePlayManager::instance();
    return match && match->GetCurrentState() == GamePlayState::play &&
           static_cast<int>(match->GetCharacterListLive().size()) >= kSteadyMinimum;
}

void MatchFrame(benchmark::State& state) {
    static bool ready = SetUpGame();
    static std::string arenaName;
    static int arena = ready ? LargestArena(arenaName) : 0;
    if (!ready || !arena) {
        state.SkipWithError("the main scene or its arenas did not load");
        return;
    }
    if (!StartMatch(arena)) {
        state.SkipWithError("the match did not reach play");
        return;
    }
    GamePlayManager* match = GamePlayManager::instance();
    const int fighters = static_cast<int>(match->GetCharacterListLive().size());
    const int npcs = static_cast<int>(match->characterListNPC.size());

    std::vector<double> frames;
    frames.reserve(1 << 16);
    long allocated = 0;
    int restarts = 0;
    for (auto _ : state) {
        if (!Steady()) {
            state.PauseTiming();
            ++restarts;
            if (!StartMatch(arena)) {
                state.SkipWithError("the match did not reach play");
                return;
            }
            state.ResumeTiming();
        }
        allocations.store(0, std::memory_order_relaxed);
        counting.store(true, std::memory_order_relaxed);
        auto start = std::chrono::steady_clock::now();
        Step();
        auto end = std::chrono::steady_clock::now();
        counting.store(false, std::memory_order_relaxed);
        allocated += allocations.load(std::memory_order_relaxed);
        frames.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    state.counters["median_us"] = median;
    state.counters["p99_us"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["x_realtime"] = median > 0 ? kDelta * 1e6 / median : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames.size());
    state.counters["fighters"] = fighters;
    state.counters["npcs"] = npcs;
    state.counters["restarts"] = restarts;
    state.SetLabel(arenaName);
}
BENCHMARK(MatchFrame)->Iterations(20000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

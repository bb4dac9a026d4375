// arena simulate: plays whole stage runs headless with the player's fighter on autoplay, as fast as
// the machine allows, and prints per fighter kind what a designer balances by: wins, ranks, kills,
// step lengths and what the runs paid. The same seed gives the same figures.
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../Commands.h"
#include "../Runners.h"
#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "game/data/TableManager.h"
#include "game/match/AutoPlay.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/match/MatchReadout.h"
#include "game/match/StageList.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIManager.h"

namespace {
namespace fs = std::filesystem;

// A run that has not ended after this much game time is stuck; the simulation says so and stops.
constexpr int kMaxRunFrames = 60 * 60 * 30;
// At the headless runner's 1/60 s per frame this is 1,800 frames, or 30 game seconds, for the game
// to report itself loaded.
constexpr int kMaxLoadFrames = 60 * 30;
// The simulated calendar, unless --clock gives one: chests and login days then behave the same
// on every machine.
constexpr const char* kDefaultClock = "2026-01-01T12:00:00";

// One finished step of a run. The kills and seconds are differences between the start and the end
// of play, not running totals. A rank of 0 means no rank had been recorded, and it never counts as
// a win.
struct Step {
    int step = 0;
    int rank = 0;
    int kills = 0;
    double seconds = 0;
};

// Sums over all runs of one fighter. A run is counted either in runs, once its result popup shows,
// or in stuck, never in both. Steps finished before a run got stuck stay in steps, so step figures
// can include play from runs that the per-run figures leave out.
struct Fighter {
    int no = 0;
    std::string name;
    int runs = 0;
    int cleared = 0;
    int stuck = 0;  // runs left after kMaxRunFrames without an end
    std::vector<Step> steps;
    long gold = 0, keys = 0, exp = 0;
};

// The command's own arguments. An empty json means that the figures are only printed. The seed,
// clock and profile folder come from AppOptions instead.
struct Settings {
    int stage = 1;
    int runs = 20;
    int fighter = 0;  // 0: every fighter of the tables
    std::string json;
};

// The whole text must be a number: "12x" parses as 12 but stops at the x, so it is refused. Empty
// text and values too large for an int fail through ec. A minus sign is accepted here, so callers
// have to check the range themselves.
bool ParseCount(const std::string& text, int& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Hands back exit code 2 so that a caller can report and leave in one statement.
int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "arena simulate: %s\nusage: arena simulate [--stage N] [--runs K] [--seed S] [--fighter NO] "
                 "[--json FILE]\n",
                 problem.c_str());
    return 2;
}

// Steps one frame and lets autoplay answer; false when the game asked to quit.
bool Frame(FrameRunner& runner) {
    // Autoplay comes second so that it answers the state this frame produced. A frame that asks to
    // quit gets no answer.
    if (!runner.Frame()) return false;
    AutoPlay::Tick();
    return true;
}

// Redraws one line in place through the carriage return and ends it with a newline when the last
// run is done. Integer division rounds the bar down: 5 of 20 runs fill 5 * 30 / 20 = 7 of the 30
// cells. It goes to stderr, which keeps the table on stdout free of it.
void Progress(int done, int total) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d runs", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), ' ').c_str(), done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Plays one run of STAGE with the profile's current fighter; false when it does not end.
bool PlayRun(FrameRunner& runner, int stage, Fighter& out) {
    // The result says whether the simulation can go on, not whether the run ended: a stuck run
    // that could be left also gives true, and the caller tells it apart by out.stuck. False means
    // a missing manager, a request to quit, or an arena that would not close.
    GamePlayManager* match = GamePlayManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    UIPopupManager* popups = UIManager::instance() ? UIManager::instance()->GetPopup() : nullptr;
    if (!match || !profile || !popups) return false;
    // Read before the run starts, so that the difference taken at the result covers every change
    // to the keys in between.
    const int keysBefore = profile->GetKey();
    match->StartNewRun(stage, 1);

    // Steps are found by comparing the state of each frame with that of the frame before. Starting
    // from the current state keeps the first comparison from seeing a change that did not happen.
    GamePlayState previous = match->GetCurrentState();
    double stepStart = 0;
    int stepNo = 0, killsAtStart = 0;
    bool ended = false;
    // The limit is 108,000 frames, which is 1,800 game seconds or half an hour.
    for (int frame = 0; frame < kMaxRunFrames; ++frame) {
        if (!Frame(runner)) return false;
        const GamePlayState state = match->GetCurrentState();
        // Play begins, so the starting marks are taken. myKillCount is only ever used as a
        // difference: 7 at the start and 12 at the end make 5 kills for the step.
        if (state == GamePlayState::play && previous != GamePlayState::play) {
            stepStart = engine::Time::time();
            stepNo = match->currentStageStep;
            killsAtStart = match->myKillCount;
        }
        // Only the change straight from play to gameend records a step, so the frames that stay in
        // gameend do not add it again.
        if (state == GamePlayState::gameend && previous == GamePlayState::play) {
            Step s;
            s.step = stepNo;
            // The last entry is taken as the rank of the step that has just ended.
            s.rank = match->resultRank.empty() ? 0 : match->resultRank.back();
            s.kills = match->myKillCount - killsAtStart;
            s.seconds = engine::Time::time() - stepStart;
            out.steps.push_back(s);
        }
        // Has to follow both comparisons above; set any earlier, it would hide every change of
        // state.
        previous = state;
        // The result stays on top for a number of frames, and ended makes sure it is booked once.
        // The separate test of TopPopup() keeps two null pointers, no popup open and no result
        // popup set, from passing as a match.
        if (!ended && popups->TopPopup() && popups->TopPopup() == popups->Pop_GameResult.get()) {
            // The record on the result covers the whole run; each step paid its own share.
            ended = true;
            const GameResultInfo& result = match->gameResultInfo;
            out.runs += 1;
            out.gold += result.gold;
            out.exp += result.exp;
            // Gold and exp are read from the result record, while keys are the change in the
            // profile, so keys spent during the run lower the figure.
            out.keys += profile->GetKey() - keysBefore;
            TableManager* tables = TableManager::instance();
            const int steps = tables ? tables->GetStageStepCount(stage) : 0;
            // Cleared means rank 1 in every step of the stage. The size has to match because a run
            // that ended after two of three steps could hold only first ranks, and steps > 0 is
            // needed because all_of is true for an empty list.
            if (steps > 0 && static_cast<int>(match->resultRank.size()) == steps &&
                std::all_of(match->resultRank.begin(), match->resultRank.end(), [](int r) { return r == 1; }))
                out.cleared += 1;
        }
        // Autoplay closes the result and leaves for the lobby: the run is over once the arena is gone.
        StageList* stages = StageList::instance();
        if (ended && (!stages || !stages->GetCurrentStage())) return true;
    }
    // The result was shown but the arena never went away. The run is already booked, so it is not
    // counted as stuck; the caller stops the whole simulation.
    if (ended) return false;
    // A run that never ends is a finding of its own: it is counted and left, and the others go on.
    // Where it stood is told, for whoever looks into it.
    out.stuck += 1;
    const engine::Node* top = popups->TopPopup();
    std::fprintf(stderr, "\narena simulate: a run stuck with %s on top:\n%s",
                 top ? top->name().c_str() : "no popup", MatchReadout::Dump().c_str());
    // Leaving takes frames too, and up to 600 of them, 10 game seconds, are granted. If the arena
    // still stands after that, false keeps the next run from being started on top of it.
    match->ExitPlay();
    StageList* stages = StageList::instance();
    for (int frame = 0; frame < 60 * 10 && stages && stages->GetCurrentStage(); ++frame)
        if (!Frame(runner)) return false;
    return !stages || !stages->GetCurrentStage();
}

// Gives 0 for a count of 0, as for a fighter whose runs all got stuck, instead of dividing by
// zero.
double Mean(double sum, size_t count) {
    return count ? sum / static_cast<double>(count) : 0;
}

// Turns the raw sums into the figures that both the printed table and the JSON file show, so the
// two cannot disagree.
engine::Json Report(const std::vector<Fighter>& fighters, int stageSteps, double median,
                    const Settings& settings, uint64_t seed) {
    engine::Json report;
    report["stage"] = settings.stage;
    report["runsPerFighter"] = settings.runs;
    report["seed"] = seed;
    report["medianStepSeconds"] = median;
    engine::Json list = engine::Json::array();
    for (const Fighter& f : fighters) {
        int wins = 0;
        double kills = 0, seconds = 0;
        for (const Step& s : f.steps) {
            // Adds 1 for a first rank and 0 otherwise. The rate made from it is per step, not per
            // run: 30 first ranks in 60 steps give 0.5, however many runs were cleared.
            wins += s.rank == 1;
            kills += s.kills;
            seconds += s.seconds;
        }
        engine::Json ranks = engine::Json::array();
        // One entry for each step of the stage, in order, so the position in the array tells the
        // step. Ranks 1, 3 and 2 in a step give 2.0. A step the fighter never finished gets null,
        // since a 0 would read as better than first place.
        for (int step = 1; step <= stageSteps; ++step) {
            double sum = 0;
            size_t n = 0;
            for (const Step& s : f.steps)
                if (s.step == step) sum += s.rank, ++n;
            ranks.push_back(n ? engine::Json(sum / static_cast<double>(n)) : engine::Json(nullptr));
        }
        engine::Json row;
        row["fighter"] = f.no;
        row["name"] = f.name;
        row["runs"] = f.runs;
        row["runsCleared"] = f.cleared;
        row["runsStuck"] = f.stuck;
        row["steps"] = f.steps.size();
        row["winRate"] = Mean(wins, f.steps.size());
        row["meanRankPerStep"] = ranks;
        row["meanKills"] = Mean(kills, f.steps.size());
        row["meanStepSeconds"] = Mean(seconds, f.steps.size());
        // Stuck runs are missing from both the sum and the divisor: with 2 of 20 runs stuck, the
        // gold of 18 runs is divided by 18.
        row["goldPerRun"] = Mean(static_cast<double>(f.gold), static_cast<size_t>(f.runs));
        row["keysPerRun"] = Mean(static_cast<double>(f.keys), static_cast<size_t>(f.runs));
        row["expPerRun"] = Mean(static_cast<double>(f.exp), static_cast<size_t>(f.runs));
        list.push_back(row);
    }
    report["fighters"] = list;
    return report;
}

// Reads the finished report instead of the fighters, so the keys and number types here have to
// match what Report writes.
void PrintTable(const engine::Json& report, int stageSteps) {
    std::printf("stage %d, %d runs per fighter, seed %llu\n", report["stage"].get<int>(),
                report["runsPerFighter"].get<int>(),
                static_cast<unsigned long long>(report["seed"].get<uint64_t>()));
    // The widths have to agree with the row formats below. A rank heading takes seven characters
    // with its space, as does a rank cell, whether a number or a dash.
    std::printf("%-4s %-14s %5s %7s %6s ", "no", "fighter", "runs", "cleared", "win%");
    for (int step = 1; step <= stageSteps; ++step) std::printf("rank%-2d ", step);
    std::printf("%6s %8s %7s %6s %7s\n", "kills", "step s", "gold", "keys", "exp");
    for (const engine::Json& row : report["fighters"]) {
        // The precision in %-14.14s cuts long names, which would otherwise push the later columns
        // out of line. The win rate is stored as a fraction and shown as a percentage.
        std::printf("%-4d %-14.14s %5d %7d %5.1f%% ", row["fighter"].get<int>(),
                    row["name"].get<std::string>().c_str(), row["runs"].get<int>(),
                    row["runsCleared"].get<int>(), 100 * row["winRate"].get<double>());
        for (const engine::Json& rank : row["meanRankPerStep"]) {
            if (rank.is_null())
                std::printf("%6s ", "-");
            else
                std::printf("%6.2f ", rank.get<double>());
        }
        std::printf("%6.2f %8.1f %7.1f %6.2f %7.1f\n", row["meanKills"].get<double>(),
                    row["meanStepSeconds"].get<double>(), row["goldPerRun"].get<double>(),
                    row["keysPerRun"].get<double>(), row["expPerRun"].get<double>());
    }
    std::printf("median step length: %.1f game seconds\n", report["medianStepSeconds"].get<double>());
}

// Exit code 2 stands for bad arguments or missing profile keys, 1 for a simulation or file that
// failed, and 0 for a complete report.
int RunSimulate(const AppOptions& options, const std::vector<std::string>& args) {
    Settings settings;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // The name is tested before its value is looked for, so a stray last word is reported as
        // unknown and not as lacking a value.
        if (name != "--stage" && name != "--runs" && name != "--fighter" && name != "--json")
            return Usage("unknown argument '" + name + "'");
        if (i + 1 >= args.size()) return Usage(name + " needs a value");
        const std::string& value = args[++i];
        if (name == "--json") {
            settings.json = value;
            continue;
        }
        int n = 0;
        // The lower bound keeps --fighter 0 out, leaving 0 as the unset value that selects every
        // fighter. The upper bound keeps the run total within an int: 100,000 runs for 99 fighters
        // are 9,900,000.
        if (!ParseCount(value, n) || n < 1 || n > 100000)
            return Usage(name + " needs a whole number from 1, got '" + value + "'");
        (name == "--stage" ? settings.stage : name == "--runs" ? settings.runs : settings.fighter) = n;
    }

    std::string error;
    // main checks the keys only on its way into the normal game, after commands have branched off,
    // so the command has to do it itself.
    if (!ProfileKeys::Current(error)) {
        std::fprintf(stderr, "arena simulate: %s\n", error.c_str());
        return 2;
    }
    // Without --seed the simulation uses 1, so that plain calls repeat each other as well.
    const uint64_t seed = options.seed.value_or(1);
    engine::Random::Seed(seed);
    // A clock given by option has already been set by main and is left alone.
    if (!options.clock) engine::WallClock::SetLocal(*engine::WallClock::Parse(kDefaultClock));

    // Runs pay into a profile of their own unless one is named, so a player's progress is never
    // touched by a simulation.
    std::string scratch;
    if (options.profileDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "arena-simulate-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards.
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "arena simulate: cannot make a scratch profile folder\n");
            return 1;
        }
        scratch = pattern;
        engine::Content::SetUserDataDir(scratch);
    }
    // Removes the scratch folder on every return from here on. With a named profile dir is empty
    // and nothing is deleted. It is declared before the runner, so the runner is destroyed first,
    // while the folder still exists. The error_code form keeps a failed removal from throwing out
    // of the destructor.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            if (!dir.empty()) fs::remove_all(dir, ec);
        }
    } cleanup{scratch};

    engine::Application::headless = true;
    std::unique_ptr<FrameRunner> runner = CreateHeadlessRunner(options);
    AutoPlay::Enable("");
    // PlayRun starts each run itself with the chosen stage and fighter, so autoplay is not to play
    // from the lobby.
    AutoPlay::SetLobbyPlay(false);
    if (!engine::SceneManager::LoadSceneFile("main")) {
        std::fprintf(stderr, "arena simulate: the main scene could not be loaded\n");
        return 1;
    }
    // Ends when the game is loaded, when it asks to quit or when the limit is reached. The check
    // after the loop tells these apart by asking IsLoaded() again.
    for (int frame = 0; frame < kMaxLoadFrames; ++frame) {
        if (GameManager* flow = GameManager::instance(); flow && flow->IsLoaded()) break;
        if (!Frame(*runner)) break;
    }
    // Looked up only after the loading frames, since the scene has to be running before the
    // managers can be relied on.
    TableManager* tables = TableManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    GameManager* flow = GameManager::instance();
    if (!tables || !profile || !flow || !flow->IsLoaded()) {
        std::fprintf(stderr, "arena simulate: the game did not reach its lobby\n");
        return 1;
    }
    if (!tables->GetStageInfo(settings.stage, 1))
        return Usage("the tables have no stage " + std::to_string(settings.stage));

    std::vector<Fighter> fighters;
    // Tries the numbers 1 to 99 and skips gaps, so fighters are listed in ascending order of
    // number.
    for (int no = 1; no < 100; ++no) {
        if (settings.fighter && no != settings.fighter) continue;
        if (const TableCharacterInfo* row = tables->GetCharacterInfo(no)) {
            Fighter f;
            f.no = no;
            f.name = row->Name;
            fighters.push_back(f);
        }
    }
    // Also protects the loop below, which takes the run number modulo the size of this list.
    if (fighters.empty()) return Usage("the tables have no fighter " + std::to_string(settings.fighter));

    // The game's own log lines would bury the progress bar; --log FILE still keeps them.
    engine::Log::SetEcho(false);
    const int total = settings.runs * static_cast<int>(fighters.size());
    Progress(0, total);
    for (int run = 0; run < total; ++run) {
        // Fighters take turns, so each meets the same mix of line-ups as the chance plays out.
        Fighter& f = fighters[static_cast<size_t>(run) % fighters.size()];
        // PlayRun plays whichever fighter the profile holds, so this has to come first. With three
        // fighters, runs 0, 1, 2 and 3 go to the first, second, third and first again.
        profile->SetCurrentCharacterNo(f.no);
        // A stuck run still returns true from PlayRun; only the raised counter shows it.
        const int stuckBefore = f.stuck;
        if (!PlayRun(*runner, settings.stage, f)) {
            engine::Log::SetEcho(true);
            std::fputc('\n', stderr);
            std::fprintf(stderr, "arena simulate: run %d (fighter %d) could not be played\n", run + 1, f.no);
            engine::Application::Quit();
            return 1;
        }
        if (f.stuck > stuckBefore) {
            std::fputc('\n', stderr);
            std::fprintf(stderr,
                         "arena simulate: run %d (fighter %d) did not end within %d game seconds; left\n",
                         run + 1, f.no, kMaxRunFrames / 60);
        }
        Progress(run + 1, total);
    }
    engine::Log::SetEcho(true);
    engine::Application::Quit();

    // The median is taken over the steps of all fighters together. For sorted lengths 40, 50, 60
    // and 90 it is the mean of entries 1 and 2, (50 + 60) / 2 = 55; an odd count takes the middle
    // entry.
    std::vector<double> lengths;
    for (const Fighter& f : fighters)
        for (const Step& s : f.steps) lengths.push_back(s.seconds);
    std::sort(lengths.begin(), lengths.end());
    double median = 0;
    if (!lengths.empty())
        median = lengths.size() % 2 ? lengths[lengths.size() / 2]
                                    : (lengths[lengths.size() / 2 - 1] + lengths[lengths.size() / 2]) / 2;
    const int stageSteps = tables->GetStageStepCount(settings.stage);
    engine::Json report = Report(fighters, stageSteps, median, settings, seed);
    PrintTable(report, stageSteps);
    // The table is already printed by now, so a file that cannot be written costs the exit code
    // but not the figures. Writing to a stream that failed to open does nothing and leaves it
    // failed, so one check afterwards covers that case too.
    if (!settings.json.empty()) {
        std::ofstream file(settings.json);
        file << report.dump(2) << "\n";
        if (!file) {
            std::fprintf(stderr, "arena simulate: cannot write %s\n", settings.json.c_str());
            return 1;
        }
    }
    return 0;
}

// Constructed during static initialisation, which puts the command in place before main looks it
// up.
const CommandRegistration reg("simulate",
                              "simulate [--stage N] [--runs K] [--seed S] [--fighter NO] [--json FILE]: "
                              "K autoplay runs of a stage per fighter, headless; balance figures",
                              RunSimulate);
}  // namespace

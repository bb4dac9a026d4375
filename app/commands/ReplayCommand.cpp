// arena replay FILE: plays a recorded stage run again, headless or in a window, from the profile,
// clocks and seed it started with and with the input of every frame, and checks on the way that
// the match passes through the recorded states. It never touches the player's own profile.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../Commands.h"
#include "../GameVersion.h"
#include "../Runners.h"
#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/core/TimeManager.h"
#include "game/match/AutoPlay.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/match/MatchCommand.h"
#include "game/match/MatchReadout.h"
#include "game/match/Replay.h"
#include "game/match/ReplayRecorder.h"
#include "game/profile/ProfileJson.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIManager.h"

namespace {
namespace fs = std::filesystem;

// 1800 frames, half a minute at 60 a second; a load that hangs is given up there.
constexpr int kMaxLoadFrames = 60 * 30;

// Returns the exit code as well, so that a caller can report and leave in one statement.
int Refuse(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "arena replay: %s: %s\n", file.c_str(), why.c_str());
    return 2;
}

// Reads FILE whole, refusing anything that is not a plain file of bounded size first.
bool ReadBounded(const std::string& file, std::string& bytes, std::string& error) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    // The comma sets the message first and then makes the returned value false, here and in the
    // lines below.
    if (ec || !fs::exists(status)) return error = "no such file", false;
    // A pipe or device has no size that could be held against the limit.
    if (!fs::is_regular_file(status)) return error = "not a file", false;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return error = "cannot be read", false;
    // Tested before the read, so an oversized file is not loaded into memory.
    if (size > Replay::kMaxFileBytes)
        return error = "larger than " + std::to_string(Replay::kMaxFileBytes >> 20) + " MiB", false;
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Catches a failed open too: the stream then has its fail bit set without eof.
    if (!in.good() && !in.eof()) return error = "cannot be read", false;
    return true;
}

// Compares the state after each replayed frame with the recording's checkpoints.
struct Checker {
    const Replay* replay = nullptr;
    // The replay loop sets this before it plays the frame, because AfterFrame runs inside that
    // frame.
    size_t frame = 0;  // the recorded frame being played
    size_t next = 0;   // the next checkpoint
    bool diverged = false;
    std::string expected, actual;
    uint32_t at = 0;

    // Walks the checkpoints in order and waits for the next one's frame. With checkpoints at
    // frames 0 and 60, next becomes 1 after frame 0 and frames 1 to 59 return early. This relies
    // on the list rising by frame, with no frame twice.
    void AfterFrame() {
        if (diverged || next >= replay->checkpoints.size()) return;
        const Replay::Checkpoint& c = replay->checkpoints[next];
        if (c.frame != frame) return;
        ++next;
        const std::string text = ReplayRecorder::StateText();
        // The digest decides; the two texts are kept just for the report on the first difference,
        // after which the checker stays silent.
        if (ReplayDigest(text) == c.digest) return;
        diverged = true;
        at = c.frame;
        expected = c.text;
        actual = text;
    }
};

// Works in stages: check the recording, set up a scratch profile, load the game to its lobby, put
// back the recorded state, start the run, then feed in the frames. The file checks come before the
// global state is touched, so a refused recording leaves the clock, input and user data folder as
// they were.
int RunReplay(const AppOptions& options, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: arena replay FILE [--headless] [--screenshot PNG]\n");
        return 2;
    }
    const std::string& file = args[0];
    std::string bytes, error;
    if (!ReadBounded(file, bytes, error)) return Refuse(file, error);
    Replay replay;
    if (!ReadReplay(bytes, replay, error)) return Refuse(file, error);
    for (size_t i = 0; i < replay.frames.size(); ++i)
        for (const auto& e : replay.frames[i].events)
            if (!engine::Input::ValidRecord(e))
                return Refuse(file, "frame " + std::to_string(i) + " holds input no device sends");
    auto userData = ProfileJson::ReadUserData(replay.userData);
    auto etcInfo = ProfileJson::ReadUserEtcInfo(replay.etcInfo);
    if (!userData || !etcInfo) return Refuse(file, "the profile it starts from does not decode");
    if (replay.autoplay && !replay.autoplayTemplate.empty() &&
        !engine::Templates::Exists(replay.autoplayTemplate))
        return Refuse(file, "there is no AI template '" + replay.autoplayTemplate + "'");

    const std::string version = GameVersionText();
    // The texts must be equal, as a change in the game could alter the outcome of the same input.
    if (replay.gameVersion != version) {
        std::fprintf(
            stderr,
            "arena replay: %s: recorded by another version of the game (%s, this is %s); it would not "
            "play the same\n",
            file.c_str(), replay.gameVersion.c_str(), version.c_str());
        return 1;
    }
    // Just the presence of the keys is tested here; the result itself is not kept.
    if (!ProfileKeys::Current(error)) {
        std::fprintf(stderr, "arena replay: %s\n", error.c_str());
        return 2;
    }

    // The run plays on a profile of its own: the player's progress is never touched.
    std::string pattern = (fs::temp_directory_path() / "arena-replay-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so from here on pattern holds the name of the
    // real folder.
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "arena replay: cannot make a scratch profile folder\n");
        return 1;
    }
    // Removes the folder on each return below. It is declared before the runner and so destroyed
    // after it. The error code form keeps the destructor from throwing if the removal fails.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{pattern};
    // Set before the runner and the scene exist, so that what they look up in the user data folder
    // is found in the scratch one.
    engine::Content::SetUserDataDir(pattern);
    const auto clock = engine::WallClock::FromSeconds(static_cast<double>(replay.wallClock));
    engine::WallClock::SetLocal(clock, replay.utcOffset);

    engine::Application::headless = options.headless;
    std::unique_ptr<FrameRunner> runner;
    if (options.headless) {
        // Headless has no window to fit, so it asks for the recorded size; a window keeps the size
        // from the options and the pointer positions are scaled instead.
        AppOptions sized = options;
        sized.width = replay.screenWidth;
        sized.height = replay.screenHeight;
        runner = CreateHeadlessRunner(sized);
    } else {
        runner = CreateWindowedRunner(options, error);
        if (!runner) {
            std::fprintf(stderr, "arena replay: %s\n", error.c_str());
            return 1;
        }
    }
    // Only the recorded input plays: the devices are muted for the whole replay.
    engine::Input::SetDevicesMuted(true);
    if (replay.autoplay) {
        AutoPlay::Enable(replay.autoplayTemplate);
        AutoPlay::SetLobbyPlay(false);
    }
    if (!engine::SceneManager::LoadSceneFile("main")) {
        std::fprintf(stderr, "arena replay: the main scene could not be loaded\n");
        return 1;
    }
    // Ends when the game is loaded, when the runner reports a quit or at the frame limit. The test
    // after the loop tells success from the other two.
    for (int frame = 0; frame < kMaxLoadFrames; ++frame) {
        if (GameManager* flow = GameManager::instance(); flow && flow->IsLoaded()) break;
        if (!runner->Frame()) break;
    }
    GameManager* flow = GameManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    GamePlayManager* match = GamePlayManager::instance();
    if (!flow || !flow->IsLoaded() || !profile || !match) {
        std::fprintf(stderr, "arena replay: the game did not reach its lobby\n");
        return 1;
    }
    engine::Log::SetEcho(false);

    // Back to where the run started: its profile, clocks, chance and lobby. What the scratch
    // profile's first start opened (the fighter unlocks) is closed first: it belongs to no run.
    if (UIManager* ui = UIManager::instance())
        if (UIPopupManager* popups = ui->GetPopup())
            for (int i = 0; i < 32 && popups->ClosePopup(false); ++i) {
            }
    // Replaces both records whole and saves them, which goes to the scratch folder chosen above.
    profile->userData = *userData;
    profile->userEtcInfo = *etcInfo;
    profile->Save();
    profile->SaveEtcInfo();
    if (UIManager* ui = UIManager::instance()) ui->SetMain();
    // The frames played while loading moved time on, and their number need not match the
    // recording, so the wall, engine and game clocks are put back together.
    engine::WallClock::SetLocal(clock, replay.utcOffset);
    engine::Time::Restore(replay.timeScaled, replay.timeReal, replay.frameCount, replay.timeScale);
    if (TimeManager* gameClock = TimeManager::instance()) {
        gameClock->gameTime = replay.gameTime;
        gameClock->scaledGameTime = replay.scaledGameTime;
        gameClock->pauseTime = replay.pauseTime;
        gameClock->pausedTime = replay.pausedTime;
    }
    engine::Input::Reset();
    // Seeded last before the start: a random draw in between would shift the numbers the run gets.
    engine::Random::Seed(replay.seed);
    const int stage = replay.stage, step = replay.step;
    auto start = [stage, step] {
        if (GamePlayManager* m = GamePlayManager::instance()) m->StartNewRun(stage, step);
    };
    if (replay.startInFrame) {
        // The recorded run started while its frame handled input (a tap): so does the replay.
        engine::World& world = engine::World::Get();
        // The hook starts the run in the input phase of a single frame with the recorded length
        // and is removed at once, as a second call would start the run again. The checker is not
        // hooked in yet, so this frame is not compared.
        int hook = world.AddHook(engine::World::Phase::Input, start);
        runner->FrameWith(replay.startDelta);
        world.RemoveHook(hook);
    } else {
        // This run began between two frames, so no frame is played for it.
        start();
    }
    // The start reports nothing back, so the stage number shows whether it took effect.
    if (match->currentStageNo != stage) {
        std::fprintf(stderr, "arena replay: %s: the tables have no stage %d step %d\n", file.c_str(), stage,
                     step);
        return 1;
    }

    Checker checker;
    checker.replay = &replay;
    // The hook holds a reference to the local checker, so it has to be removed before this
    // function returns to its caller after the loop.
    int hook = engine::World::Get().AddHook(engine::World::Phase::Late, [&checker] { checker.AfterFrame(); });
    // Pointer positions follow the window when it is not the recorded size.
    const float sx = static_cast<float>(engine::Screen::width()) / static_cast<float>(replay.screenWidth);
    const float sy = static_cast<float>(engine::Screen::height()) / static_cast<float>(replay.screenHeight);
    bool quit = false;
    for (size_t i = 0; i < replay.frames.size() && !checker.diverged; ++i) {
        checker.frame = i;
        // Taken by value, since the position is scaled below and the recording should stay as
        // read.
        for (engine::InputRecord e : replay.frames[i].events) {
            if (e.kind == engine::InputRecord::Kind::Command) {
                // A tool's change between the previous frame and this one, made again here.
                std::string error = MatchCommand::Run(e.text);
                // A failed command does not stop the replay; if it changes the match, a later
                // checkpoint can show it.
                if (!error.empty()) engine::Log::Error("replay: " + error);
                continue;
            }
            if (e.kind == engine::InputRecord::Kind::Pointer ||
                e.kind == engine::InputRecord::Kind::MouseMove)
                e.position = {e.position.x * sx, e.position.y * sy};
            engine::Input::InjectRecord(e);
        }
        // The recorded frame length is used in place of real time, so the game takes the same
        // steps on a slow or fast machine.
        if (!runner->FrameWith(replay.frames[i].delta)) {
            quit = true;
            break;
        }
        if (replay.autoplay) AutoPlay::Tick();
    }
    // Removed before the screenshot below, which can play another frame that belongs to no
    // recording.
    engine::World::Get().RemoveHook(hook);
    engine::Log::SetEcho(true);

    int rc = 0;
    // A difference is reported ahead of a closed window. A checkpoint may carry no text, and then
    // just the frame number is printed.
    if (checker.diverged) {
        std::fprintf(stderr, "arena replay: %s: the replay left the recorded run at frame %u\n", file.c_str(),
                     checker.at);
        if (!checker.expected.empty())
            std::fprintf(stderr, "recorded:\n%sreplayed:\n%s", checker.expected.c_str(),
                         checker.actual.c_str());
        rc = 1;
    } else if (quit) {
        std::fprintf(stderr, "arena replay: the window was closed before the end\n");
        rc = 1;
    } else {
        std::fputs(MatchReadout::Dump().c_str(), stdout);
        std::printf("replay: %zu frames played as recorded%s\n", replay.frames.size(),
                    replay.finished ? "" : " (the game had quit before the run ended)");
    }
    // Taken after the comparison, and only in a window that is still open. A failed picture gives
    // exit code 1 even when the replay matched.
    if (!options.screenshot.empty() && !options.headless && !quit && !runner->Screenshot(options.screenshot))
        rc = 1;
    engine::Input::SetDevicesMuted(false);
    engine::Application::Quit();
    return rc;
}

const CommandRegistration reg("replay",
                              "replay FILE: play a recorded stage run again and check it ends the same",
                              RunReplay);
}  // namespace

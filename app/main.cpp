// The game executable: parses options, sets up content, clocks and chance, then either runs a
// tool command or the game (headless or in a window), optionally driven by a script.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "AppOptions.h"
#include "Commands.h"
#include "GameVersion.h"
#include "Runners.h"
#include "ScriptDriver.h"
#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/WallClock.h"
#include "engine/services/Dialog.h"
#include "game/match/AutoPlay.h"
#include "game/match/ReplayRecorder.h"
#include "game/profile/ProfileKeys.h"

namespace {
namespace fs = std::filesystem;

// Tries the environment first, then the folders above the executable, and last a path relative to
// the working directory. The result need not exist; main checks it.
fs::path DefaultContentDir() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("ARENA_CONTENT"); env && *env) return env;
    std::error_code ec;
    // This link is specific to Linux. Where it cannot be read, ec is set and the walk is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder and stops short of the root. For
        // /opt/arena/build/bin/arena it tries /opt/arena/build/bin, then /opt/arena/build, then
        // /opt/arena, and the nearest match wins.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            // Asking for scenes inside keeps an unrelated folder that happens to be called content
            // from being taken.
            if (fs::is_directory(dir / "content" / "scenes", ec)) return dir / "content";
        }
    }
    return "content";
}

void PrintHelp() {
    std::printf(
        "usage: arena [options] [command args...]\n"
        "  --headless            run without window or audio (fixed 1/60 s frames)\n"
        "  --frames N            run N frames and exit 0\n"
        "  --seed N              seed the shared random generator\n"
        "  --clock T             local wall clock at start (2026-12-22T10:00:00)\n"
        "  --profile-dir DIR     user data folder (profile, preferences, caches)\n"
        "  --content DIR         content folder (default: the shipped content/)\n"
        "  --log FILE            also append the debug log to FILE\n"
        "  --scene NAME          load content/scenes/NAME.json instead of the boot scene\n"
        "  --screenshot FILE     write the next presented frame as PNG (windowed)\n"
        "  --script FILE         drive the game with an automation script\n"
        "  --autoplay [TEMPLATE] the game plays itself: a rival brain (AI template) drives the\n"
        "                        player's fighter, from the lobby through every step, run after run\n"
        "  --width W --height H  window size (default 1280x720); --fullscreen\n"
        "  --dialog-answer yes|no  answer every native dialog without showing it\n"
        "commands:\n");
    // Commands list themselves through their registrations, so a new one shows up here without a
    // change to this text.
    for (auto& [name, help] : ListCommands()) std::printf("  %-20s  %s\n", name.c_str(), help.c_str());
}
}  // namespace

// Exit code 2 means that the options or the setup were refused, and 1 that a runner, scene or
// screenshot failed. Commands and scripts supply their own codes.
int main(int argc, char** argv) {
    AppOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    // Answered before the log and content are touched, so help works without a content folder.
    if (options.help || (!options.rest.empty() && options.rest[0] == "help")) {
        PrintHelp();
        return 0;
    }
    if (!options.logFile.empty() && !engine::Log::OpenFile(options.logFile)) {
        std::fprintf(stderr, "arena: cannot open log file '%s'\n", options.logFile.c_str());
        return 2;
    }
    engine::Content::SetRoot(options.contentDir.empty() ? DefaultContentDir() : fs::path(options.contentDir));
    if (!fs::is_directory(engine::Content::Root())) {
        std::fprintf(stderr, "arena: content folder '%s' not found\n", engine::Content::Root().c_str());
        return 2;
    }
    // Without the option the folder is left as it is; the simulate command relies on the same
    // empty value to choose a scratch profile.
    if (!options.profileDir.empty()) engine::Content::SetUserDataDir(options.profileDir);
    if (options.seed) engine::Random::Seed(*options.seed);
    if (options.clock) engine::WallClock::SetLocal(*engine::WallClock::Parse(*options.clock));
    engine::Layers::LoadFile("config/layers.json");
    if (options.dialogAnswer) engine::Dialog::SetDefaultAnswer(*options.dialogAnswer);

    // Commands get content, user data folder, seed, clock and layers ready made. The key check,
    // autoplay, runner and scene come later, so a command that needs them sets them up itself, as
    // simulate does.
    if (!options.rest.empty()) {
        int rc = RunCommand(options, options.rest);
        // A negative value is reserved for a name nobody registered, so a command must not return
        // one itself.
        if (rc < 0) {
            std::fprintf(stderr, "arena: unknown command '%s' (see arena --help)\n", options.rest[0].c_str());
            return 2;
        }
        return rc;
    }

    // The saved profile cannot be read or written without both keys: refuse to start rather than
    // play a game that would lose its progress.
    std::string keyError;
    if (!ProfileKeys::Current(keyError)) {
        std::fprintf(stderr, "arena: %s\n", keyError.c_str());
        return 2;
    }

    if (options.autoplay) {
        // A misspelt template is refused here, before a runner or scene exists. Giving --autoplay
        // without a name skips the look-up.
        if (!options.autoplay->empty() && !engine::Templates::Exists(*options.autoplay)) {
            std::fprintf(stderr, "arena: --autoplay: there is no AI template '%s'\n",
                         options.autoplay->c_str());
            return 2;
        }
        AutoPlay::Enable(*options.autoplay);
    }

    // Set before the runner is created and the scene loaded, so that both already find the right
    // mode.
    engine::Application::headless = options.headless;
    std::unique_ptr<FrameRunner> runner;
    if (options.headless) {
        runner = CreateHeadlessRunner(options);
    } else {
        runner = CreateWindowedRunner(options, error);
        if (!runner) {
            std::fprintf(stderr, "arena: %s\n", error.c_str());
            return 1;
        }
    }

    // Without --scene the first scene by index, 0, is loaded, which is the boot scene.
    bool loaded = options.scene.empty() ? engine::SceneManager::LoadSceneNow(0)
                                        : engine::SceneManager::LoadSceneFile(options.scene);
    if (!loaded) {
        std::fprintf(stderr, "arena: the %s scene could not be loaded\n",
                     options.scene.empty() ? "boot" : options.scene.c_str());
        return 1;
    }

    // Every stage run from here on is kept as a replay in the user data folder.
    ReplayRecorder::Enable(GameVersionText);

    // However the run ends, the game is told it quits, as when the window closes: saves still
    // waiting for the preferences store get their last try there.
    if (!options.script.empty()) {
        // The script drives the runner itself, so the frame loop below, with its --frames limit
        // and closing screenshot, is not reached.
        int rc = RunScript(options.script, *runner);
        ReplayRecorder::Finish();
        engine::Application::Quit();
        return rc;
    }

    // A negative count means no limit, and 0 runs no frame at all. As in the simulation, autoplay
    // acts after each frame, on the state that frame left.
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (!runner->Frame()) break;
        AutoPlay::Tick();
    }
    ReplayRecorder::Finish();
    // Taken before Quit, while the game is still up. With no screenshot asked for this counts as
    // done; a failed one turns the exit code into 1, but the game is still told that it quits.
    bool shot = options.screenshot.empty() || runner->Screenshot(options.screenshot);
    engine::Application::Quit();
    return shot ? 0 : 1;
}

/*
 * Records a stage run frame by frame and writes it out as a numbered replay file. Everything sits
 * in one static State: OnRunStart fills the replay's header and reseeds the random engine, an
 * input hook and RecordCommand gather events in pending, and AfterFrame, hooked to the Late phase,
 * moves them into a finished frame and adds checkpoints. Finalize closes the run and hands it to
 * Store. Enable has to come before OnRunStart, which otherwise does nothing. Several methods act
 * differently inside a frame and between two, which FrameOpen tells apart.
 */
#include "game/match/ReplayRecorder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "game/combat/ICharacterBrain.h"
#include "game/combat/PlayCharacter.h"
#include "game/core/TimeManager.h"
#include "game/match/AutoPlay.h"
#include "game/match/GamePlayManager.h"
#include "game/match/MatchReadout.h"
#include "game/profile/ProfileJson.h"
#include "game/profile/UserDataManager.h"

namespace {
namespace fs = std::filesystem;

struct State {
    bool enabled = false;
    std::function<std::string()> versionOf;
    std::string version;
    bool versionMade = false;
    uint64_t generation = 0;
    bool hooked = false;
    // The clocks as the last finished frame left them.
    double endScaled = 0, endReal = 0;
    int64_t endFrames = 0;
    float endScale = 1;

    bool recording = false;
    bool endPending = false;
    Replay replay;
    // Only frames with a higher count than this are recorded, so a run started during frame 500
    // has frame 501 as its frame 0.
    int64_t startFrame = 0;
    std::vector<engine::InputRecord> pending;
    GamePlayState lastState = GamePlayState::ready;
    // StateText of the newest recorded frame, kept so that Finalize can write the closing
    // checkpoint even if the match has changed since.
    std::string lastText;
    fs::path lastFile;
};

State& S() {
    static State state;
    return state;
}

// Inside a frame (input handling, updates, routines) the frame count has moved past the last
// finished frame; between two frames (tools, autoplay, scripts) it has not.
bool FrameOpen() {
    // Relies on AfterFrame storing endFrames at the end of each frame, and on Enable setting it
    // before the first one.
    return engine::Time::frameCount() != S().endFrames;
}

// Ends the recording and stores the run; FINISHED tells a run that reached its end from one cut
// short. A failed write is only logged, and lastFile then keeps the path of an earlier run.
void Finalize(bool finished) {
    State& s = S();
    s.recording = false;
    s.endPending = false;
    // Without a recorded frame there is no last index for the closing checkpoint, and size() - 1
    // would wrap, so nothing is written.
    if (s.replay.frames.empty()) return;
    const auto last = static_cast<uint32_t>(s.replay.frames.size() - 1);
    // The closing checkpoint carries the full text, so one already kept for the same frame gives
    // way to it: a run of 300 frames has a digest at index 299, which is replaced rather than
    // doubled.
    if (!s.replay.checkpoints.empty() && s.replay.checkpoints.back().frame == last)
        s.replay.checkpoints.pop_back();
    s.replay.checkpoints.push_back({last, ReplayDigest(s.lastText), s.lastText});
    s.replay.finished = finished;
    std::string error;
    fs::path file = ReplayRecorder::Store(ReplayRecorder::Folder(), s.replay, ReplayRecorder::kKeep, error);
    if (file.empty())
        engine::Log::Error("replay: " + error);
    else
        s.lastFile = file;
    s.replay = Replay{};
}

GamePlayState MatchState() {
    GamePlayManager* m = GamePlayManager::instance();
    return m ? m->GetCurrentState() : GamePlayState::ready;
}

void AfterFrame() {
    State& s = S();
    if (s.recording && engine::Time::frameCount() > s.startFrame) {
        s.replay.frames.push_back({engine::Time::unscaledDeltaTime(), std::move(s.pending)});
        // A moved-from vector has no promised content, so it is emptied before the next events
        // arrive.
        s.pending.clear();
        const auto index = static_cast<uint32_t>(s.replay.frames.size() - 1);
        s.lastText = ReplayRecorder::StateText();
        const GamePlayState state = MatchState();
        // Entering gameend keeps the whole text once; otherwise every 300th frame (index 299, 599
        // and so on) keeps just a digest.
        if (state == GamePlayState::gameend && s.lastState != GamePlayState::gameend)
            s.replay.checkpoints.push_back({index, ReplayDigest(s.lastText), s.lastText});
        else if (index % ReplayRecorder::kDigestEvery == ReplayRecorder::kDigestEvery - 1)
            s.replay.checkpoints.push_back({index, ReplayDigest(s.lastText), std::string()});
        s.lastState = state;
        // Reaching the frame limit without a pending end writes the run as unfinished.
        if (s.endPending || s.replay.frames.size() >= Replay::kMaxFrames) Finalize(s.endPending);
    }
    // Kept up on unrecorded frames too, because OnRunStart takes a run's starting clocks from
    // here.
    s.endScaled = engine::Time::time();
    s.endReal = engine::Time::realtimeSinceStartup();
    s.endFrames = engine::Time::frameCount();
    s.endScale = engine::Time::timeScale();
}

void Hook() {
    State& s = S();
    engine::World& world = engine::World::Get();
    // One set of hooks per world generation: a second Late hook in the same world would run
    // AfterFrame twice a frame.
    if (s.hooked && s.generation == world.generation()) return;
    s.hooked = true;
    s.generation = world.generation();
    world.AddHook(engine::World::Phase::Late, [] {
        if (S().enabled) AfterFrame();
    });
    engine::Input::SetRecorder([](int64_t frame, const engine::InputRecord& event) {
        State& st = S();
        if (st.recording && frame > st.startFrame) st.pending.push_back(event);
    });
}
}  // namespace

void ReplayRecorder::RecordCommand(const std::string& text) {
    State& s = S();
    // Only a command issued between two frames is kept; one issued inside a frame is dropped.
    if (!s.enabled || !s.recording || FrameOpen()) return;
    engine::InputRecord command;
    command.kind = engine::InputRecord::Kind::Command;
    command.text = text;
    s.pending.push_back(std::move(command));
}

void ReplayRecorder::Enable(std::function<std::string()> version) {
    State& s = S();
    s.enabled = true;
    s.versionOf = std::move(version);
    s.versionMade = false;
    // AfterFrame does not run while recording is off, so the clocks are taken afresh; a stale
    // endFrames would make FrameOpen true between frames.
    s.endScaled = engine::Time::time();
    s.endReal = engine::Time::realtimeSinceStartup();
    s.endFrames = engine::Time::frameCount();
    s.endScale = engine::Time::timeScale();
    Hook();
}

// Throws the current run away without writing it. The hooks stay registered but do nothing, since
// they test enabled and recording.
void ReplayRecorder::Disable() {
    State& s = S();
    s.enabled = false;
    s.recording = false;
    s.pending.clear();
    s.replay = Replay{};
}

bool ReplayRecorder::Enabled() {
    return S().enabled;
}

bool ReplayRecorder::Recording() {
    return S().recording;
}

std::string ReplayRecorder::GameVersion() {
    State& s = S();
    if (!s.versionMade) {
        s.version = s.versionOf ? s.versionOf() : std::string();
        s.versionMade = true;
    }
    return s.version;
}

void ReplayRecorder::OnRunStart(int stage, int step) {
    State& s = S();
    if (!s.enabled) return;
    // A run still recording is written as unfinished before its replay is overwritten.
    if (s.recording) Finalize(false);
    Hook();
    Replay& r = s.replay;
    r = Replay{};
    // A fresh seed for every run, drawn from the game's own chance so a seeded session stays the
    // same session.
    r.seed = engine::Random::Engine()();
    engine::Random::Seed(r.seed);
    r.gameVersion = GameVersion();
    r.autoplay = AutoPlay::Enabled();
    r.autoplayTemplate = r.autoplay ? ICharacterBrain::PlayerTemplate() : std::string();
    if (UserDataManager* profile = UserDataManager::instance()) {
        r.userData = ProfileJson::Write(profile->userData);
        r.etcInfo = ProfileJson::Write(profile->userEtcInfo);
    }
    r.wallClock = static_cast<int64_t>(engine::WallClock::LocalSeconds());
    r.utcOffset = static_cast<int32_t>(engine::WallClock::LocalSeconds() - engine::WallClock::UtcSeconds());
    r.stage = stage;
    r.step = step;
    r.startInFrame = FrameOpen();
    r.startDelta = r.startInFrame ? engine::Time::unscaledDeltaTime() : 1.0f / 60;
    r.timeScaled = s.endScaled;
    r.timeReal = s.endReal;
    r.frameCount = s.endFrames;
    r.timeScale = s.endScale;
    if (TimeManager* clock = TimeManager::instance()) {
        r.gameTime = clock->gameTime;
        r.scaledGameTime = clock->scaledGameTime;
        r.pauseTime = clock->pauseTime;
        r.pausedTime = clock->pausedTime;
    }
    r.screenWidth = engine::Screen::width();
    r.screenHeight = engine::Screen::height();
    s.startFrame = engine::Time::frameCount();
    s.pending.clear();
    s.lastState = MatchState();
    s.lastText.clear();
    s.recording = true;
    s.endPending = false;
}

void ReplayRecorder::OnRunEnd() {
    State& s = S();
    if (!s.recording) return;
    // Inside a frame the end waits for AfterFrame, so the frame that ended the run is still
    // recorded with its input and final state.
    if (FrameOpen())
        s.endPending = true;
    else
        Finalize(true);
}

void ReplayRecorder::Finish() {
    if (S().recording) Finalize(false);
}

fs::path ReplayRecorder::Folder() {
    return engine::Content::UserDataDir() / "replays";
}

const fs::path& ReplayRecorder::LastFile() {
    return S().lastFile;
}

// Checkpoint digests are taken over this text, so changing its wording, order or number format
// makes earlier recordings disagree with a new replay.
std::string ReplayRecorder::StateText() {
    std::string text = MatchReadout::Dump();
    // The fighters' places to the last bit: a drift far below what the dump shows is caught
    // where it starts, not minutes later.
    if (GamePlayManager* m = GamePlayManager::instance()) {
        std::string exact = "exact";
        for (const auto& ref : m->characterListAll) {
            const PlayCharacter* c = ref.get();
            if (!c) continue;
            const engine::Vec3 p = c->node().position();
            char buffer[96];
            // %a prints hexadecimal floating point, which loses no bits, where a short decimal
            // form could hide a small difference.
            std::snprintf(buffer, sizeof buffer, " %a,%a,%a", static_cast<double>(p.x),
                          static_cast<double>(p.z), static_cast<double>(c->currentHP));
            exact += buffer;
        }
        text += exact + "\n";
    }
    if (UserDataManager* p = UserDataManager::instance())
        text += "profile gold " + std::to_string(p->GetGold()) + " keys " + std::to_string(p->GetKey()) +
                " exp " + std::to_string(p->GetExp()) + " grade " + std::to_string(p->GetGrade()) +
                " stage " + std::to_string(p->GetCurrentStageNo()) + " step " +
                std::to_string(p->GetCurrentStageStep()) + "\n";
    return text;
}

fs::path ReplayRecorder::Store(const fs::path& folder, const Replay& replay, int keep, std::string& error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return {};
    }
    // Files are run-000001.replay, run-000002.replay, ...: the highest number is the newest.
    std::vector<std::pair<long, fs::path>> existing;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        long n = 0;
        char tail[16] = {};
        // The tail has to be exactly "replay", so a leftover .part file is neither numbered nor
        // deleted.
        if (std::sscanf(name.c_str(), "run-%ld.%15s", &n, tail) == 2 && std::string(tail) == "replay" &&
            n > 0)
            existing.emplace_back(n, entry.path());
    }
    std::sort(existing.begin(), existing.end());
    const long next = existing.empty() ? 1 : existing.back().first + 1;
    char name[32];
    std::snprintf(name, sizeof name, "run-%06ld.replay", next);
    const fs::path file = folder / name;
    // Written under a temporary name and renamed once the stream has closed, so a file still being
    // written never carries the .replay name.
    const fs::path temp = folder / (std::string(name) + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = WriteReplay(replay);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + temp.string();
            fs::remove(temp, ec);
            return {};
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        error = "cannot write " + file.string() + ": " + ec.message();
        return {};
    }
    existing.emplace_back(next, file);
    // Six files with KEEP 5 drop the oldest one. The count is signed because fewer files than KEEP
    // make it negative, and the loop then does nothing. KEEP below 1 counts as 1, so the file just
    // written stays.
    const auto drop = static_cast<long>(existing.size()) - std::max(keep, 1);
    for (long i = 0; i < drop; ++i) fs::remove(existing[static_cast<size_t>(i)].second, ec);
    return file;
}

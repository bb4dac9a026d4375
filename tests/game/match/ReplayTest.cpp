/*
 * Checks that a replay survives WriteReplay and ReadReplay unchanged, that the reader refuses
 * damaged or out-of-range data, and that stored runs are numbered and pruned. Sample supplies the
 * well-formed replay these tests start from. A refusal case edits the Replay before it is written,
 * patches the bytes afterwards, or starts from a literal string; patched bytes go through Sealed
 * when a check behind the checksum is the target. The last test covers match commands, which
 * travel in a replay as text records but are not fed to the game as input.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "game/match/MatchCommand.h"
#include "game/match/Replay.h"
#include "game/match/ReplayRecorder.h"

namespace {
namespace fs = std::filesystem;
using Kind = engine::InputRecord::Kind;

// The refusal cases reach into this replay by index: frames 3, 10, 11 and 12, the events of frames
// 10 and 11, and the first and last checkpoints. Moving any of these changes what those cases
// test.
Replay Sample() {
    Replay r;
    r.gameVersion = "0123456789abcdef";
    r.autoplay = true;
    r.autoplayTemplate = "AI_Hunter";
    r.userData = R"({"nickName":"Player"})";
    r.etcInfo = R"({"soundState":0})";
    r.wallClock = 1766570400;
    r.utcOffset = 3600;
    r.startInFrame = true;
    r.startDelta = 0.02f;
    r.seed = 0xDEADBEEFCAFEF00Dull;
    r.stage = 2;
    r.step = 3;
    r.timeScaled = 12.5, r.timeReal = 13.25, r.frameCount = 750, r.timeScale = 1;
    r.gameTime = 12.4f, r.scaledGameTime = 12.3f, r.pauseTime = 1.5, r.pausedTime = 0.25;
    r.screenWidth = 1920, r.screenHeight = 1080;
    r.finished = true;
    // A long stretch of equal, eventless frames, which the size limit in the round-trip test
    // depends on. Frames 10, 11, 200 and 201 are changed below to break it up.
    for (int i = 0; i < 500; ++i) r.frames.push_back({1.0f / 60, {}});
    engine::InputRecord key{Kind::Key, 12, 0, 0, true, 0, {0, 0}, {}};
    engine::InputRecord pointer{Kind::Pointer, 1, 2, 0, false, 0, {1050.5f, 499.25f}, {}};
    engine::InputRecord text{Kind::Text, 0, 0, 0, false, 0, {0, 0}, "한글 ok"};
    engine::InputRecord axis{Kind::PadAxis, 1, 0, 0, false, -0.75f, {0, 0}, {}};
    engine::InputRecord release{Kind::ReleaseAll, 0, 0, 0, false, 0, {0, 0}, {}};
    engine::InputRecord command{Kind::Command, 0, 0, 0, false, 0, {0, 0}, "kill rivals -1"};
    r.frames[10].events = {key, pointer};
    r.frames[11].events = {text, axis, release, command};
    // Two neighbouring frames share an odd delta, so a short run has to begin and end in the
    // middle of the quiet stretch.
    r.frames[200].delta = 0.0321f;
    r.frames[201].delta = 0.0321f;
    r.checkpoints.push_back({0, ReplayDigest("a"), "a"});
    // A checkpoint with a bare digest and no text. The reader must hand 77 back as it stands,
    // whereas a checkpoint that has text must agree with its digest. Frame 499 below is the last
    // valid index of 500 frames.
    r.checkpoints.push_back({299, 77, {}});
    r.checkpoints.push_back({499, ReplayDigest("end\n"), "end\n"});
    return r;
}

// The body with a fresh checksum, so that the reader's own checks are what refuses it.
std::string Sealed(std::string bytes) {
    // The last eight bytes are the old checksum. The input must hold at least eight bytes, or the
    // unsigned subtraction wraps round to a huge size.
    bytes.resize(bytes.size() - 8);
    const uint64_t sum = ReplayDigest(bytes);
    // Lowest byte first: a sum of 0x0102 is appended as 02, 01 and then six zero bytes.
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
    return bytes;
}

TEST(ReplayTest, WritesAndReadsEverythingBack) {
    const Replay r = Sample();
    const std::string bytes = WriteReplay(r);
    // Quiet frames are runs, not one entry each: 500 frames take far less than a kilobyte.
    EXPECT_LT(bytes.size(), 400u);
    Replay back;
    std::string error;
    ASSERT_TRUE(ReadReplay(bytes, back, error)) << error;
    // Floating-point fields are compared exactly from here on, with no tolerance, because a replay
    // has to give back the very same values.
    EXPECT_EQ(back.gameVersion, r.gameVersion);
    EXPECT_TRUE(back.autoplay);
    EXPECT_EQ(back.autoplayTemplate, r.autoplayTemplate);
    EXPECT_EQ(back.userData, r.userData);
    EXPECT_EQ(back.etcInfo, r.etcInfo);
    EXPECT_EQ(back.wallClock, r.wallClock);
    EXPECT_EQ(back.utcOffset, r.utcOffset);
    EXPECT_TRUE(back.startInFrame);
    EXPECT_EQ(back.startDelta, r.startDelta);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.stage, 2);
    EXPECT_EQ(back.step, 3);
    EXPECT_EQ(back.timeScaled, r.timeScaled);
    EXPECT_EQ(back.timeReal, r.timeReal);
    EXPECT_EQ(back.frameCount, r.frameCount);
    EXPECT_EQ(back.gameTime, r.gameTime);
    EXPECT_EQ(back.scaledGameTime, r.scaledGameTime);
    EXPECT_EQ(back.pauseTime, r.pauseTime);
    EXPECT_EQ(back.pausedTime, r.pausedTime);
    EXPECT_EQ(back.screenWidth, 1920);
    EXPECT_EQ(back.screenHeight, 1080);
    EXPECT_TRUE(back.finished);
    // Fatal on a mismatch, since the loop below indexes both lists by the size of the original.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.frames[i].delta, r.frames[i].delta);
        ASSERT_EQ(back.frames[i].events.size(), r.frames[i].events.size());
        for (size_t e = 0; e < r.frames[i].events.size(); ++e) {
            const auto &a = back.frames[i].events[e], &b = r.frames[i].events[e];
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_EQ(a.code, b.code);
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.flag, b.flag);
            EXPECT_EQ(a.value, b.value);
            EXPECT_EQ(a.position.x, b.position.x);
            EXPECT_EQ(a.position.y, b.position.y);
            EXPECT_EQ(a.text, b.text);
        }
    }
    ASSERT_EQ(back.checkpoints.size(), 3u);
    EXPECT_EQ(back.checkpoints[1].frame, 299u);
    EXPECT_EQ(back.checkpoints[1].digest, 77u);
    EXPECT_EQ(back.checkpoints[2].text, "end\n");
}

TEST(ReplayTest, RefusesDamagedAndHostileFiles) {
    const std::string good = WriteReplay(Sample());
    struct Case {
        const char* name;
        std::function<std::string()> bytes;
        const char* error;
    };
    // Wraps an edit of a fresh Sample into a function that runs when its case does. The inner
    // lambda copies the edit, because the parameter is gone by the time it is called.
    auto edited = [&](std::function<void(Replay&)> edit) {
        return [edit] {
            Replay r = Sample();
            edit(r);
            return WriteReplay(r);
        };
    };
    // Each error is a fragment the message must contain. The cut short case appends eight zero
    // bytes for Sealed to strip, so exactly half of the good file remains under a valid checksum.
    // The too large case is four bytes over the limit.
    const Case cases[] = {
        {"empty", [] { return std::string(); }, "not a replay file"},
        {"another file", [] { return std::string("PK\3\4 a zip, not a replay at all"); },
         "not a replay file"},
        {"one flipped byte",
         [&] {
             std::string b = good;
             // Not resealed, so the stored checksum no longer fits the body.
             b[40] ^= 0x10;
             return b;
         },
         "checksum"},
        {"cut short", [&] { return Sealed(good.substr(0, good.size() / 2) + std::string(8, '\0')); },
         "ends early"},
        {"a later format",
         [&] {
             std::string b = good;
             // The byte straight after the four-letter tag holds the format number. Resealing lets
             // the reader get as far as checking it.
             b[4] = 9;
             return Sealed(b);
         },
         "replay format 9"},
        {"too large", [] { return std::string("ARPL") + std::string(Replay::kMaxFileBytes, 'x'); }, "larger"},
        {"trailing bytes",
         [&] {
             std::string b = good;
             // Inserted ahead of the checksum, which Sealed then replaces, so the extra bytes
             // count as part of the body.
             b.insert(b.size() - 8, "junk");
             return Sealed(b);
         },
         "unexpected bytes"},
        {"no stage", edited([](Replay& r) { r.stage = 0; }), "stage 0 out of range"},
        {"huge screen", edited([](Replay& r) { r.screenWidth = 1 << 30; }), "screen size"},
        {"negative clock", edited([](Replay& r) { r.wallClock = -5; }), "wall clock"},
        {"zero time step", edited([](Replay& r) { r.frames[3].delta = 0; }), "time step is out of range"},
        {"huge time step", edited([](Replay& r) { r.frames[3].delta = 1e30f; }), "time step is out of range"},
        {"endless time step",
         edited([](Replay& r) { r.frames[3].delta = std::numeric_limits<float>::infinity(); }),
         "not a number"},
        {"unknown input", edited([](Replay& r) { r.frames[10].events[0].kind = Kind::Count; }),
         "unknown input kind"},
        {"long typed text",
         edited([](Replay& r) { r.frames[11].events[0].text.assign(Replay::kMaxEventText + 1, 'a'); }),
         "typed text is too long"},
        {"pointer not a number", edited([](Replay& r) {
             r.frames[10].events[1].position.x = std::numeric_limits<float>::quiet_NaN();
         }),
         "not a number"},
        {"too many events in a frame",
         edited([](Replay& r) { r.frames[12].events.resize(Replay::kMaxEventsPerFrame + 1); }), "too many"},
        {"checkpoint past the end", edited([](Replay& r) { r.checkpoints.back().frame = 900; }),
         "outside the frames"},
        {"checkpoint text and digest differ", edited([](Replay& r) { r.checkpoints[0].digest = 1; }),
         "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Replay out;
        // A marker that differs from the stage 2 in Sample, so a refused read that had already
        // written to the output would show.
        out.stage = 42;
        std::string error;
        EXPECT_FALSE(ReadReplay(c.bytes(), out, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(out.stage, 42) << "nothing half read is left";
    }
}

TEST(ReplayTest, StoreKeepsTheNewestRuns) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("arena-replay-store-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // A file that is not a run must neither be deleted nor count towards the limit of five.
    std::ofstream(folder / "notes.txt") << "left alone";
    Replay r = Sample();
    std::string error;
    fs::path last;
    // Seven runs with a limit of five leave 3 to 7. Numbering carries on past the deleted runs, so
    // the seventh is 000007. The stage doubles as the run number, which lets the read at the end
    // prove the newest file holds the newest replay.
    for (int run = 1; run <= 7; ++run) {
        r.stage = run;
        last = ReplayRecorder::Store(folder, r, 5, error);
        ASSERT_FALSE(last.empty()) << error;
    }
    EXPECT_EQ(last.filename(), "run-000007.replay");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no guaranteed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"notes.txt", "run-000003.replay", "run-000004.replay",
                                        "run-000005.replay", "run-000006.replay", "run-000007.replay"}));
    std::ifstream in(last, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Replay back;
    ASSERT_TRUE(ReadReplay(bytes, back, error)) << error;
    EXPECT_EQ(back.stage, 7);
    fs::remove_all(folder);
}

// A replay file carries its match commands as text: anything but a kill of a numbered fighter or
// of the rivals by a numbered killer is refused before the match is touched, and a command is
// never fed to the game as input.
TEST(ReplayTest, MatchCommandsFromAFileAreCheckedAndAreNotInput) {
    // Covers missing parts, words where numbers belong, an extra argument, an unknown verb, a
    // number too big for an integer, and text trailing a valid command.
    for (const char* text : {"", "kill", "kill rivals", "kill 1", "kill x 0", "kill 1 y", "kill 1 0 0",
                             "heal 1 0", "kill rivals 99999999999999999999", "kill 1 0; quit"}) {
        SCOPED_TRACE(text);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(MatchCommand::Run(text).rfind("not a match command", 0), 0u);
    }
    engine::InputRecord command{Kind::Command, 0, 0, 0, false, 0, {0, 0}, "kill rivals -1"};
    // The record is well formed, so a replay may carry it, yet injecting it as input must report
    // false.
    EXPECT_TRUE(engine::Input::ValidRecord(command));
    EXPECT_FALSE(engine::Input::InjectRecord(command));
}

}  // namespace

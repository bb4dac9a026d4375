#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"

// What a stage run needs to be played again exactly: where it started (profile, clocks, seed,
// stage), every frame's time step and the input that arrived in it, and the state it passed
// through (checkpoints), so that a replay can tell when it leaves the recorded run.
struct Replay {
    static constexpr uint16_t kFormatVersion = 1;
    // Sizes past which a file is refused before anything is built from it.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxTextBytes = 1u << 20;  // profile records, version, template
    static constexpr size_t kMaxEventText = 256;       // one typed text or composition
    static constexpr size_t kMaxEventsPerFrame = 256;
    static constexpr size_t kMaxFrames = 60u * 60 * 60 * 4;  // four hours at 60 frames a second
    static constexpr size_t kMaxCheckpoints = 100000;
    static constexpr float kMaxFrameDelta = 1.0f;

    struct Frame {
        float delta = 1.0f / 60;
        std::vector<engine::InputRecord> events;
    };
    // The state after frame FRAME (0 is the first recorded frame): the match as text at the end
    // of a step or of the run, else only its digest.
    struct Checkpoint {
        uint32_t frame = 0;
        uint64_t digest = 0;
        std::string text;  // empty when only the digest was kept
    };

    std::string gameVersion;
    std::string autoplayTemplate;  // the brain that played the player's fighter; "" for a player
    bool autoplay = false;
    std::string userData;  // the profile records as the run found them (JSON)
    std::string etcInfo;
    int64_t wallClock = 0;  // local wall clock, whole seconds since 1970
    int32_t utcOffset = 0;  // seconds east of UTC
    // Where in its frame the run started: during a frame (a tap) or between two (a tool). For a
    // start during a frame the clocks are those before that frame and startDelta is its step.
    bool startInFrame = false;
    float startDelta = 1.0f / 60;
    uint64_t seed = 0;
    int32_t stage = 0;
    int32_t step = 1;  // the run's first step (1 unless a tool started it further on)
    double timeScaled = 0, timeReal = 0;
    int64_t frameCount = 0;
    float timeScale = 1;
    // The game clock of the match rules (accumulated frame by frame, so its rounding depends on
    // how long the game had run).
    float gameTime = 0, scaledGameTime = 0;
    double pauseTime = 0, pausedTime = 0;
    int32_t screenWidth = 1280, screenHeight = 720;
    bool finished = false;  // false when the game quit before the run ended
    std::vector<Frame> frames;
    std::vector<Checkpoint> checkpoints;
};

// The replay as bytes: a versioned header, the frames (runs of quiet frames kept as one entry),
// the checkpoints and a checksum over everything before it.
std::string WriteReplay(const Replay& replay);
// Reads BYTES; false with ERROR (one line) for anything damaged, truncated, oversized or not a
// replay of this format, with nothing half read left in OUT.
// MAXFRAMES lowers the frame limit (the fuzz target keeps its inputs small with it).
bool ReadReplay(std::string_view bytes, Replay& out, std::string& error,
                size_t maxFrames = Replay::kMaxFrames);
// The 64-bit FNV-1a digest of TEXT (checkpoints and the file's checksum).
uint64_t ReplayDigest(std::string_view text, uint64_t seed = 14695981039346656037ull);

#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "game/match/Replay.h"

// Keeps every stage run of the game as a replay: where it started, each frame's time step and
// the input of each frame, and checkpoints of the match. The run is written to the replays
// folder of the user data when it ends (or the game quits during it); the newest kKeep stay.
class ReplayRecorder {
public:
    static constexpr int kKeep = 5;
    // Frames between two digest checkpoints.
    static constexpr uint32_t kDigestEvery = 300;

    // Starts watching frames; VERSION names the build and content the replays belong to.
    static void Enable(std::function<std::string()> version);
    static void Disable();
    static bool Enabled();
    static bool Recording();
    static std::string GameVersion();

    // The match lifecycle calls these: a run's first step starts, the run went back to the lobby.
    static void OnRunStart(int stage, int step);
    static void OnRunEnd();
    // A tool changed the match between two frames (MatchCommand): kept ahead of the next frame's
    // input so the replay makes the same change at the same point.
    static void RecordCommand(const std::string& text);
    // The game is quitting: a run still going is written as unfinished.
    static void Finish();

    static std::filesystem::path Folder();
    // The file the last written run went to; empty before the first.
    static const std::filesystem::path& LastFile();
    // What checkpoints compare: the match dump and the profile's purse and grade.
    static std::string StateText();
    // Writes REPLAY as the next numbered file of FOLDER and keeps only the newest KEEP; the
    // written path, or empty with ERROR.
    static std::filesystem::path Store(const std::filesystem::path& folder, const Replay& replay, int keep,
                                       std::string& error);
};

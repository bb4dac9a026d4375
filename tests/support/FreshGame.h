#pragma once

// A fresh game for a test: the process as a new start of the game on a new machine finds it.
// A fixture (or a test) holds one; it resets everything at once and again when it goes, so
// nothing one test leaves behind reaches the next.
class FreshGame {
public:
    FreshGame() { Reset(); }
    ~FreshGame() { Reset(); }
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

    // A restart of the game on the same machine: no scenes, routines or singletons, the
    // application not quitting, no input, pointer events, dialogs, sounds or transfers pending,
    // time and chance as at start. Stored preferences, settings, the wall clock and the user data
    // folder stay as they are.
    static void Restart();
    // A restart on a new machine: also empty preferences in memory, the shipped settings, the
    // real wall clock, analytics kept in memory and the default user data folder.
    static void Reset();

    // What one engine module adds to a restart and to a new machine; each module present in the
    // build registers its part (tests/support/fresh).
    struct Part {
        enum class When { BeforeTheWorld, AfterTheWorld };
        Part(When when, void (*restart)(), void (*newMachine)() = nullptr);
    };
};

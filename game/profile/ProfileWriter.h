#pragma once
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"

// Carries the profile's writes to the preferences store without holding up a frame and without
// losing one. Another program may hold the store's write lock (a backup tool, a second copy of
// the game, a database browser): a write then waits only a few milliseconds, and what does not
// get through is kept, the newest value of each key in the order they were written, and tried
// again a little later and once more, waiting longer, when the game closes.
class ProfileWriter {
public:
    // The longest a write waits for the lock during play, and at exit.
    static constexpr int kFrameWaitMs = 4;
    static constexpr int kExitWaitMs = 3000;
    // Real seconds between tries while writes wait, and before the player is told.
    static constexpr double kRetrySeconds = 0.25;
    static constexpr double kStuckSeconds = 10;

    // Writes KEY = VALUE after whatever still waits. NOW is real seconds since start. When
    // earlier writes wait, this one only joins them: the next try is at most kRetrySeconds away.
    void Write(const std::string& key, const engine::IPrefs::Value& value, double now);
    // Once a frame: tries the waiting writes again when their time has come.
    void Update(double now);
    // Tries every waiting write, each waiting up to WAITMS for the lock; true when none is left.
    bool Flush(int waitMs);

    bool HasUnsaved() const { return !unsaved.empty(); }
    // The value that waits for KEY, if any.
    const engine::IPrefs::Value* Unsaved(const std::string& key) const;
    // True once, when writes have been waiting for kStuckSeconds; again only after they got
    // through in between.
    bool TakeStuck();
    // The store's words for the last failed try.
    const std::string& LastError() const { return lastError; }

private:
    struct Pending {
        std::string key;
        engine::IPrefs::Value value;
    };
    // Writes in order; stops at the first that fails, so a backup always lands before the
    // record that replaces it.
    bool TryAll(int waitMs, double now);

    std::vector<Pending> unsaved;
    double unsavedSince = 0;
    double nextTry = 0;
    double lastNow = 0;
    int tries = 0;
    bool stuck = false;
    bool stuckTold = false;
    std::string lastError;
};

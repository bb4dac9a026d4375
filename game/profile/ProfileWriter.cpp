/*
 * Unsaved values wait in a queue that TryAll empties from the front. Write tries at once if
 * nothing waited before, Update tries when nextTry has come, and Flush tries regardless of it. The
 * failure count and both stuck flags describe one run of failures and are reset together once the
 * queue is empty.
 */
#include "game/profile/ProfileWriter.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace {
std::string Seconds(double s) {
    return std::to_string(static_cast<int>(s)) + (static_cast<int>(s) == 1 ? " second" : " seconds");
}
}  // namespace

void ProfileWriter::Write(const std::string& key, const engine::IPrefs::Value& value, double now) {
    lastNow = now;
    // Must be read before the value is added, because afterwards the queue is never empty.
    bool othersWait = !unsaved.empty();
    // A key that already waits keeps its place and only its value changes: A, B and then a new A
    // leaves A, B.
    auto it = std::find_if(unsaved.begin(), unsaved.end(), [&](const Pending& p) { return p.key == key; });
    if (it != unsaved.end())
        it->value = value;
    else
        unsaved.push_back({key, value});
    if (!othersWait) TryAll(kFrameWaitMs, now);
}

void ProfileWriter::Update(double now) {
    lastNow = now;
    if (unsaved.empty() || now < nextTry) return;
    TryAll(kFrameWaitMs, now);
}

bool ProfileWriter::Flush(int waitMs) {
    return unsaved.empty() || TryAll(waitMs, lastNow);
}

const engine::IPrefs::Value* ProfileWriter::Unsaved(const std::string& key) const {
    for (const Pending& p : unsaved)
        if (p.key == key) return &p.value;
    return nullptr;
}

bool ProfileWriter::TakeStuck() {
    if (!stuck || stuckTold) return false;
    stuckTold = true;
    return true;
}

bool ProfileWriter::TryAll(int waitMs, double now) {
    engine::IPrefs& prefs = engine::Prefs::Store();
    while (!unsaved.empty()) {
        engine::IPrefs::WriteResult result = prefs.Write(unsaved.front().key, unsaved.front().value, waitMs);
        if (!result.written()) {
            lastError = result.error;
            // Only the first failure of a run logs this and starts the clock, so retries do not
            // flood the log.
            if (tries++ == 0) {
                unsavedSince = now;
                engine::Log::Error("the profile could not be saved yet (" + lastError +
                                   "); it is kept and saved again shortly");
            }
            nextTry = now + kRetrySeconds;
            // With a first failure at second 20, the first failed try from second 30 on sets the
            // flag.
            if (!stuck && now - unsavedSince >= kStuckSeconds) {
                stuck = true;
                engine::Log::Error("the profile has not been saved for " + Seconds(now - unsavedSince) +
                                   " (" + lastError + "); the player is told and the game keeps trying");
            }
            return false;
        }
        // Removed only once written, so a later failure keeps everything from that entry on.
        unsaved.erase(unsaved.begin());
    }
    if (tries > 0)
        engine::Log::Info("the profile is saved again, after " + std::to_string(tries + 1) + " tries");
    tries = 0;
    stuck = stuckTold = false;
    return true;
}

/*
 * Adds up frame times and turns wall-clock readings into whole seconds and days since a fixed
 * epoch. The running totals grow in Update, while calendar values are read afresh from the clock
 * on each call. The pause hook stores the second a pause began and subtracts it on resume, so it
 * relies on that order of calls.
 */
#include "game/core/TimeManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"

namespace {
const engine::Registration<TimeManager> registration("TimeManager");

double EpochSeconds() {
    static const double epoch = engine::WallClock::ToSeconds(engine::CivilTime{2019, 1, 1, 0, 0, 0});
    return epoch;
}

int WholeSecondsSinceEpoch(double wallSeconds) {
    return static_cast<int>(wallSeconds - EpochSeconds());
}
}  // namespace

void TimeManager::Awake() {
    gameTime = engine::Time::unscaledDeltaTime();
}

void TimeManager::Update() {
    gameTime += engine::Time::unscaledDeltaTime();
    scaledGameTime += engine::Time::deltaTime();
}

void TimeManager::OnApplicationPause(bool paused) {
    if (paused)
        pauseTime = GetCurrentTime();
    else
        pausedTime = GetCurrentTime() - pauseTime;
}

int TimeManager::GetCurrentTime() const {
    return WholeSecondsSinceEpoch(engine::WallClock::LocalSeconds());
}

int TimeManager::GetCurrentDay() const {
    return WholeSecondsSinceEpoch(engine::WallClock::LocalSeconds()) / 86400;
}

int TimeManager::GetCurrentDayUTC() const {
    return WholeSecondsSinceEpoch(engine::WallClock::UtcSeconds()) / 86400;
}

int TimeManager::GetCurrentDayofWeek() const {
    return engine::WallClock::LocalNow().dayOfWeek;
}

int TimeManager::GetNextDayRemainTime() const {
    int s1 = WholeSecondsSinceEpoch(engine::WallClock::LocalSeconds());
    int s2 = WholeSecondsSinceEpoch(engine::WallClock::LocalSeconds() + 86400.0);
    // A whole day less the seconds already gone in it: at 23:00, 86400 - 82800 leaves 3600, and at
    // midnight the full 86400 remain.
    return (s2 - s1) - (s2 % 86400);
}

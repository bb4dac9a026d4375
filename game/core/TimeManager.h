#pragma once
#include "game/core/SceneSingleton.h"

// The game clock: frame-accumulated game time (real and scaled), pause bookkeeping, and
// calendar values as whole seconds or days since 2019-01-01 00:00:00 on the local clock.
class TimeManager : public SceneSingleton<TimeManager> {
public:
    float GetGameTime() const { return gameTime; }
    float GetScaledGameTime() const { return scaledGameTime; }
    double GetPausedTime() const { return pausedTime; }

    int GetCurrentDay() const;
    int GetCurrentDayUTC() const;
    int GetCurrentTime() const;
    int GetCurrentDayofWeek() const;  // 0 = Sunday .. 6 = Saturday
    int GetNextDayRemainTime() const;

    // Its own creation hook, not the base's: it registers only through a lookup.
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

    float gameTime = 0;
    float scaledGameTime = 0;
    double pauseTime = 0;
    double pausedTime = 0;
};

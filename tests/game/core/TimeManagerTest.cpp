/*
 * Checks the calendar and game clocks of TimeManager. Calendar values follow a wall clock the
 * tests set by hand, game time follows stepped frames, and paused time is the wall-clock span
 * between pausing and resuming.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "game/core/TimeManager.h"
#include "tests/support/FreshGame.h"

namespace {
class TimeManagerTest : public ::testing::Test {
protected:
    FreshGame fresh;
    // The parse result is dereferenced unchecked, so the text must be a valid date and time. The
    // offset is in seconds east of UTC.
    void SetClock(const char* local, int offset = 0) {
        engine::WallClock::SetLocal(*engine::WallClock::Parse(local), offset);
    }
};
}  // namespace

TEST_F(TimeManagerTest, CalendarCountsFromTheFirstOf2019) {
    TimeManager* tm = TimeManager::GetOrCreate();
    SetClock("2019-01-01T00:00:00");
    EXPECT_EQ(tm->GetCurrentDay(), 0);
    EXPECT_EQ(tm->GetCurrentTime(), 0);
    SetClock("2019-01-02T00:00:00");
    EXPECT_EQ(tm->GetCurrentDay(), 1);
    SetClock("2019-01-02T23:00:00");
    // Seconds since the start of 2019: one full day plus 23 hours is 109200, which leaves 3600 to
    // midnight.
    EXPECT_EQ(tm->GetCurrentTime(), 86400 + 23 * 3600);
    EXPECT_EQ(tm->GetNextDayRemainTime(), 3600);
    EXPECT_EQ(tm->GetCurrentDayofWeek(), 3);  // 2019-01-02 was a Wednesday
    // UTC lags a zone east of it: local 2019-01-02 05:00 at +09:00 is still day 0 in UTC.
    SetClock("2019-01-02T05:00:00", 9 * 3600);
    EXPECT_EQ(tm->GetCurrentDay(), 1);
    EXPECT_EQ(tm->GetCurrentDayUTC(), 0);
}

TEST_F(TimeManagerTest, GameTimeFollowsFramesAndScaledTimeFreezes) {
    TimeManager* tm = TimeManager::GetOrCreate();
    for (int i = 0; i < 60; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_NEAR(tm->GetGameTime(), 1.0f, 1e-4);
    EXPECT_NEAR(tm->GetScaledGameTime(), 1.0f, 1e-4);
    // With a time scale of 0 the second run of 60 frames still adds 1 s to game time but nothing
    // to scaled time.
    engine::Time::SetTimeScale(0);
    for (int i = 0; i < 60; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_NEAR(tm->GetGameTime(), 2.0f, 1e-4);
    EXPECT_NEAR(tm->GetScaledGameTime(), 1.0f, 1e-4);
}

TEST_F(TimeManagerTest, PausedTimeIsTheLastPauseOnly) {
    TimeManager* tm = TimeManager::GetOrCreate();
    engine::World::Get().Step(1.0f / 60);
    SetClock("2020-05-05T10:00:00");
    engine::Application::SetPaused(true);
    engine::WallClock::Advance(30);
    engine::Application::SetPaused(false);
    EXPECT_EQ(tm->GetPausedTime(), 30);
    engine::Application::SetPaused(true);
    // The clock moves by hand while paused, so the result is exact: 5, not 30 + 5.
    engine::WallClock::Advance(5);
    engine::Application::SetPaused(false);
    EXPECT_EQ(tm->GetPausedTime(), 5);
}

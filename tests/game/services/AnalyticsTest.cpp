/*
 * Follows analytics events from FBInit to a sink, and checks which platform strings let the
 * recorder start. The sink is in memory, where a test can read what arrived, except in the file
 * test, which swaps in one that writes to disk. FBInit has to be initialised first: events logged
 * earlier, or after a failed start, are lost.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "game/services/FBInit.h"
#include "game/services/MegacoolVantor.h"
#include "tests/support/FreshGame.h"

namespace {
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto memory = std::make_unique<engine::MemoryAnalyticsSink>();
        // Taken before the move, which leaves memory null. The pointer only borrows the sink, so
        // it must not be used once a test sets another one.
        sink = memory.get();
        engine::Analytics::SetSink(std::move(memory));
    }
    FreshGame fresh;
    engine::MemoryAnalyticsSink* sink = nullptr;
};
}  // namespace

TEST_F(AnalyticsTest, EventsBeforeInitAreDroppedAndAfterItDelivered) {
    FBInit* fb = FBInit::GetOrCreate();
    fb->LogEvent("GameStart", std::nullopt, {{"StageNo", "1"}});
    EXPECT_TRUE(sink->events.empty());
    fb->InitFB();
    // Exactly one event, the activation: the earlier GameStart was dropped, not queued.
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].name, FBInit::kActivateApp);
    fb->LogEvent("GameResult", std::nullopt, {{"StageNo", "2"}, {"Step", "3"}, {"Rank", "1"}});
    ASSERT_EQ(sink->events.size(), 2u);
    EXPECT_EQ(sink->events[1].parameters.at("Rank"), "1");
    EXPECT_FALSE(sink->events[1].value);
    fb->InitFB();  // already initialised: just another activation
    EXPECT_EQ(sink->events.back().name, FBInit::kActivateApp);
}

TEST_F(AnalyticsTest, FailedInitLogsAndKeepsDropping) {
    sink->openResult = false;
    engine::LogCapture log;
    FBInit::GetOrCreate()->InitFB();
    EXPECT_TRUE(log.Contains("Failed to Initialize the Facebook SDK"));
    FBInit::GetOrCreate()->LogEvent("GameStart");
    EXPECT_TRUE(sink->events.empty());
}

TEST_F(AnalyticsTest, FileSinkAppendsOneJsonLinePerEvent) {
    auto dir = std::filesystem::temp_directory_path() / "arena-analytics-test";
    // The sink appends, so lines left by an interrupted run would shift the ones read below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Content::SetUserDataDir(dir);
    engine::Analytics::SetSink(std::make_unique<engine::FileAnalyticsSink>());
    FBInit::GetOrCreate()->InitFB();
    FBInit::GetOrCreate()->LogEvent("GetCharacter", std::nullopt, {{"Character", "4"}});
    std::ifstream in(dir / "analytics.jsonl");
    std::string first, second;
    std::getline(in, first);
    // InitFB's activation takes the first line, so the logged event is on the second.
    std::getline(in, second);
    auto j = engine::Json::parse(second);
    EXPECT_EQ(j["name"], "GetCharacter");
    EXPECT_EQ(j["parameters"]["Character"], "4");
    EXPECT_TRUE(j["time"].is_number());
    std::filesystem::remove_all(dir);
}

TEST(MegacoolVantorTest, ReadyOnlyFromApiLevelTwentyUp) {
    struct Case {
        const char* os;
        bool ready;
    };
    // API-28 passes the limit of 20 and API-19 does not; the last three hold no number that
    // reaches it and simply count as not ready.
    for (Case c :
         {Case{"Android OS 9 / API-28 (PPR1)", true}, Case{"Android OS 4.4 / API-19 (KOT49H)", false},
          Case{"Linux 6.1 Debian", false}, Case{"API-2", false}, Case{"API-abc", false}}) {
        MegacoolVantor m;
        m.Setup(c.os);
        EXPECT_EQ(m.IsReady(), c.ready) << c.os;
        m.StartRecording();
        EXPECT_EQ(m.startRecording, c.ready);
    }
}

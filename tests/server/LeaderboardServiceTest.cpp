#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "server/RequestValidation.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

TEST_P(ServiceTest, ScoreOnlyRisesAndRanksFollowIt) {
    std::string alice = EntryId("A1", "Alice");
    std::string bruno = EntryId("B1", "Bruno");
    EXPECT_EQ(Post("s1", alice, "900"), "1&1&900");
    EXPECT_EQ(Post("s1", bruno, "850"), "1&2&850");
    // A lower post keeps the best score; the reply says what is stored.
    EXPECT_EQ(Post("s1", alice, "100"), "1&1&900");
    EXPECT_EQ(Post("s1", bruno, "950"), "1&1&950");
    EXPECT_EQ(Rank("s1", alice), "1&2&900");
    EXPECT_EQ(Rank("s1", bruno), "1&1&950");
    // Boards and games are apart.
    EXPECT_EQ(Rank("s2", alice), "1&0&0");
    // A profile without a user key posts under its Base64 nickname alone.
    EXPECT_EQ(Post("s1", Base64("Player1234"), "5"), "1&3&5");
    EXPECT_EQ(Call("getmyrank", {{"gameCode", "other"}, {"boardName", "s1"}, {"userID", alice}}), "1&0&0");
}

TEST_P(ServiceTest, PagesListTheBoardInOrderWithSharedRanksForTies) {
    EXPECT_EQ(Page("s1", "0"), "1&0&0&0");  // an empty board still has its page 0
    std::string k1 = EntryId("K1", "One"), k2 = EntryId("K2", "Two"), k3 = EntryId("K3", "Three"),
                k4 = EntryId("K4", "Four"), k5 = EntryId("K5", "Five");
    for (auto [id, score] : std::vector<std::pair<std::string, std::string>>{
             {k1, "900"}, {k2, "850"}, {k3, "850"}, {k4, "850"}, {k5, "10"}}) {
        ASSERT_EQ(Post("s1", id, score).substr(0, 2), "1&");
    }
    // Equal scores are listed by user id, highest first, and share the rank of the first of them.
    EXPECT_EQ(Page("s1", "0"), "1&0&2&2&" + k1 + "&1&900&" + k4 + "&2&850");
    EXPECT_EQ(Page("s1", "1"), "1&1&2&2&" + k3 + "&2&850&" + k2 + "&2&850");
    EXPECT_EQ(Page("s1", "2"), "1&2&2&1&" + k5 + "&5&10");
    EXPECT_EQ(Rank("s1", k2), "1&2&850");
    EXPECT_EQ(Rank("s1", k5), "1&5&10");
    EXPECT_EQ(Page("s1", "3"), "0");  // past the last page
    // A server that serves two pages reports page 1 as the last and refuses page 2.
    ServiceConfig capped = config;
    capped.maxPages = 2;
    LeaderboardService shallow(*store, capped, [](const std::string&) {});
    auto page = [&](const char* n) {
        return shallow
            .Handle("getrankpage",
                    FormEncode({{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", k1}, {"page", n}}))
            .body;
    };
    EXPECT_EQ(page("1"), "1&1&1&2&" + k3 + "&2&850&" + k2 + "&2&850");
    EXPECT_EQ(page("2"), "0");
}

TEST_P(ServiceTest, RanksHoldAcrossTheWholeScoreRange) {
    // Scores on both sides of every range boundary a store might count by, posted, then raised.
    std::vector<int64_t> scores = {0,       1,       4095,    4096,    4097,       1048575,    1048576,
                                   1048577, 5000000, 5000000, 8388608, 2147483646, 2147483647, 4096};
    std::vector<std::string> ids;
    for (size_t i = 0; i < scores.size(); ++i) {
        ids.push_back(EntryId("W" + std::to_string(i + 1), "Wide"));
        Post("s1", ids[i], std::to_string(scores[i]));
    }
    scores[0] = 1048576;  // raised across both range widths
    scores[3] = 4200;
    Post("s1", ids[0], "1048576");
    Post("s1", ids[3], "4200");
    Post("s1", ids[12], "5");  // lower: ignored
    for (size_t i = 0; i < scores.size(); ++i) {
        int64_t above = std::count_if(scores.begin(), scores.end(), [&](int64_t s) { return s > scores[i]; });
        EXPECT_EQ(Rank("s1", ids[i]), "1&" + std::to_string(above + 1) + "&" + std::to_string(scores[i]))
            << i;
    }
}

TEST_P(ServiceTest, BadInputGetsCodeZeroAndStoresNothing) {
    std::string good = EntryId("G1", "Good");
    std::string longNick = EntryId("G2", "ABCDEFGHIJKLMNO");  // 15 characters, one too many
    struct Case {
        const char* what;
        std::string request;
        Fields fields;
    };
    std::vector<Case> cases = {
        {"unknown game",
         "sendscore",
         {{"gameCode", "nope"}, {"boardName", "s1"}, {"userID", good}, {"score", "5"}}},
        {"no game", "sendscore", {{"boardName", "s1"}, {"userID", good}, {"score", "5"}}},
        {"SQL in board",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1' OR '1'='1"}, {"userID", good}, {"score", "5"}}},
        {"key tag in board",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "{x}"}, {"userID", good}, {"score", "5"}}},
        {"board too long",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", std::string(33, 'b')}, {"userID", good}, {"score", "5"}}},
        {"id too short",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", Base64("Player")}, {"score", "5"}}},
        {"key with O",
         "sendscore",
         {{"gameCode", "arena"},
          {"boardName", "s1"},
          {"userID", "OOOOOOOOOOKR" + Base64("x")},
          {"score", "5"}}},
        {"nickname too long",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", longNick}, {"score", "5"}}},
        {"control character",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", EntryId("G3", "a\nb")}, {"score", "5"}}},
        {"broken UTF-8",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", EntryId("G4", "\xC3(")}, {"score", "5"}}},
        {"not Base64",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", "AAAAAAAAAAKR&1&9"}, {"score", "5"}}},
        {"negative score",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"score", "-1"}}},
        {"float score",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"score", "1e3"}}},
        {"score too big",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"score", "2147483648"}}},
        {"spaced score",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"score", " 5"}}},
        {"empty score",
         "sendscore",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"score", ""}}},
        {"bad page",
         "getrankpage",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"page", "-1"}}},
        {"text page",
         "getrankpage",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}, {"page", "one"}}},
        {"no page", "getrankpage", {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", good}}},
        {"reader too short", "getmyrank", {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", "abc"}}},
        {"rename to a short id",
         "changeNickName",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userIDPrev", good}, {"userIDNew", Base64("Neo")}}},
        {"rename without new",
         "changeNickName",
         {{"gameCode", "arena"}, {"boardName", "s1"}, {"userIDPrev", good}}},
        {"season of unknown game", "getcurrentseasoninfo", {{"gameCode", "arena2"}}},
    };
    for (const auto& c : cases) {
        Reply reply = CallReply(c.request, c.fields);
        EXPECT_EQ(reply.body, "0") << c.what;
        EXPECT_EQ(reply.status, 200) << c.what;
    }
    EXPECT_EQ(Page("s1", "0"), "1&0&0&0");
    // Every refusal is logged with its request and reason, and no line carries a full user id.
    ASSERT_EQ(logLines.size(), cases.size());
    for (const auto& line : logLines) {
        EXPECT_NE(line.find(" refused: "), std::string::npos) << line;
        EXPECT_EQ(line.find(good), std::string::npos) << line;
        EXPECT_EQ(line.find(longNick), std::string::npos) << line;
    }
    // Broken forms and unknown requests are refused before any field is read.
    EXPECT_EQ(service->Handle("sendscore", "gameCode=arena&gameCode=other").body, "0");
    EXPECT_EQ(service->Handle("sendscore", "gameCode=%zz").body, "0");
    EXPECT_EQ(service->Handle("../etc/passwd", "").status, 404);
}

TEST_P(ServiceTest, SqlInANicknameIsStoredAsPlainText) {
    std::string sneaky = EntryId("S1", "';DROP TABLE x");
    EXPECT_EQ(Post("s1", sneaky, "70"), "1&1&70");
    EXPECT_EQ(Page("s1", "0"), "1&0&0&1&" + sneaky + "&1&70");
}

TEST_P(ServiceTest, ChangeNickNameMovesTheEntryButNeverOverwritesAnother) {
    std::string before = EntryId("C1", "Before"), after = EntryId("C1", "After"),
                other = EntryId("C2", "Other");
    Post("s1", before, "300");
    Post("s1", other, "200");
    auto rename = [&](const std::string& from, const std::string& to) {
        return Call("changeNickName",
                    {{"gameCode", "arena"}, {"boardName", "s1"}, {"userIDPrev", from}, {"userIDNew", to}});
    };
    EXPECT_EQ(rename(before, after), "1");
    EXPECT_EQ(Rank("s1", before), "1&0&0");
    EXPECT_EQ(Rank("s1", after), "1&1&300");
    // Taking a name that holds an entry is refused with 2 and changes nothing.
    EXPECT_EQ(rename(after, other), "2");
    EXPECT_EQ(Rank("s1", after), "1&1&300");
    EXPECT_EQ(Rank("s1", other), "1&2&200");
    // A player with no entry yet may rename freely.
    EXPECT_EQ(rename(EntryId("C3", "Nobody"), EntryId("C3", "Somebody")), "1");
    EXPECT_EQ(Rank("s1", EntryId("C3", "Somebody")), "1&0&0");
}

TEST_P(ServiceTest, RolloverMakesTheBoardThePreviousSeason) {
    auto season = [&] { return Call("getcurrentseasoninfo", {{"gameCode", "arena"}}); };
    std::string p = EntryId("R1", "Rolled");
    EXPECT_EQ(season(), "1&1");
    Post("s1", p, "500");
    Post("s1_prev", EntryId("R2", "Stale"), "999");
    EXPECT_EQ(store->Rollover("arena", "s1", "s1_prev"), 2);
    EXPECT_EQ(season(), "1&2");
    EXPECT_EQ(Rank("s1_prev", p), "1&1&500");
    EXPECT_EQ(Page("s1_prev", "0"), "1&0&0&1&" + p + "&1&500");  // the older season is gone
    EXPECT_EQ(Rank("s1", p), "1&0&0");
    EXPECT_EQ(Post("s1", p, "20"), "1&1&20");  // a new season starts from nothing
    // Rolling an empty board over empties the previous one too; other games keep their season.
    Call("sendscore", {{"gameCode", "arena"}, {"boardName", "s2"}, {"userID", p}, {"score", "1"}});
    EXPECT_EQ(store->Rollover("arena", "s2", "s1_prev"), 3);
    EXPECT_EQ(Rank("s1_prev", p), "1&1&1");
    EXPECT_EQ(Call("getcurrentseasoninfo", {{"gameCode", "other"}}), "1&1");
}

TEST_P(ServiceTest, CheckUserKeyHandsOutFreshKeysAndKnowsThem) {
    std::string first = Call("checkUserKey", {{"gameCode", "arena"}, {"userKey", ""}});
    std::string second = Call("checkUserKey", {{"gameCode", "arena"}, {"userKey", ""}});
    ASSERT_EQ(first.substr(0, 2), "1&");
    std::string key = first.substr(2);
    EXPECT_TRUE(IsValidUserKey(key)) << key;
    EXPECT_NE(first, second);
    EXPECT_EQ(Call("checkUserKey", {{"gameCode", "arena"}, {"userKey", key}}), "1&" + key);
    EXPECT_EQ(Call("checkUserKey", {{"gameCode", "other"}, {"userKey", key}}), "0");
    EXPECT_EQ(Call("checkUserKey", {{"gameCode", "arena"}, {"userKey", "AAAAAAAAAAKR"}}), "0");
    EXPECT_EQ(Call("checkUserKey", {{"gameCode", "arena"}, {"userKey", "bad key"}}), "0");
    // A handed-out key makes an entry id the board accepts.
    EXPECT_EQ(Post("s1", key + Base64("Keyed"), "5"), "1&1&5");
}

TEST_P(ServiceTest, ConcurrentPostsLoseNoUpdate) {
    // Eight clients post rising scores at once, each for its own player and all for a shared one.
    constexpr int kThreads = 8, kPosts = 40;
    std::string shared = EntryId("SHARED", "Shared");
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::string own = EntryId("T" + std::to_string(t + 1), "Thread");
            for (int i = 1; i <= kPosts; ++i) {
                EXPECT_EQ(Post("s1", own, std::to_string(i * 10 + t)).substr(0, 2), "1&");
                EXPECT_EQ(Post("s1", shared, std::to_string(i * kThreads + t)).substr(0, 2), "1&");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Own players end on 400 + t, above the shared player's 327.
    EXPECT_EQ(Rank("s1", shared), "1&9&" + std::to_string(kPosts * kThreads + kThreads - 1));
    for (int t = 0; t < kThreads; ++t) {
        std::string own = EntryId("T" + std::to_string(t + 1), "Thread");
        EXPECT_EQ(Rank("s1", own),
                  "1&" + std::to_string(kThreads - t) + "&" + std::to_string(kPosts * 10 + t));
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values(StoreKind::sqlite, StoreKind::redis),
                         StoreName);

// Redis going away mid-game: requests fail with code 0 while it is down, and the same store
// recovers on its own once it is back (connections made again, scripts loaded again).
class RedisRestartTest : public ServiceTest {};

TEST_P(RedisRestartTest, PostsFailWhileRedisIsDownAndRecoverAfter) {
    std::string p = EntryId("RESTART", "Phoenix");
    EXPECT_EQ(Post("s1", p, "10"), "1&1&10");
    // Four clients keep posting rising scores while Redis goes away and comes back.
    std::atomic<bool> stop{false};
    std::atomic<int> failed{0}, odd{0}, posted{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            std::string own = EntryId("RP" + std::to_string(t + 1), "Poster");
            for (int i = 1; !stop; ++i) {
                Reply reply = CallReply("sendscore", {{"gameCode", "arena"},
                                                      {"boardName", "s1"},
                                                      {"userID", own},
                                                      {"score", std::to_string(i)}});
                if (reply.body == "0" && reply.status == 503) {
                    ++failed;
                } else if (reply.body.rfind("1&", 0) != 0) {
                    ++odd;
                } else {
                    ++posted;
                }
            }
        });
    }
    // Waits (bounded) until CONDITION holds, however slowly a busy machine runs the posters.
    auto waitFor = [](const std::function<bool()>& condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    waitFor([&] { return posted.load() >= 4; });
    Redis().Stop();
    waitFor([&] { return failed.load() > 0; });
    Reply down =
        CallReply("sendscore", {{"gameCode", "arena"}, {"boardName", "s1"}, {"userID", p}, {"score", "20"}});
    EXPECT_EQ(down.body, "0");
    EXPECT_EQ(down.status, 503);
    std::string error;
    ASSERT_TRUE(Redis().Start(error)) << error;
    const int postedBefore = posted.load();
    waitFor([&] { return posted.load() > postedBefore; });
    stop = true;
    for (auto& thread : posters) thread.join();
    EXPECT_GT(failed.load(), 0);  // the outage was seen, as failures and nothing else
    EXPECT_EQ(odd.load(), 0);
    {
        std::lock_guard lock(logMutex);
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const std::string& line) {
            return line.find("sendscore failed: store error") != std::string::npos;
        }));
    }
    // The restarted Redis is empty (no persistence in the test) and knows none of the scripts;
    // the same store, never restarted, serves it at once.
    EXPECT_EQ(Post("s1", p, "30").substr(0, 2), "1&");
    EXPECT_EQ(Rank("s1", p).substr(0, 2), "1&");
    EXPECT_EQ(Rank("s1", p).substr(Rank("s1", p).rfind('&')), "&30");
}

INSTANTIATE_TEST_SUITE_P(Stores, RedisRestartTest, ::testing::Values(StoreKind::redis), StoreName);

}  // namespace
}  // namespace leaderboard::testing

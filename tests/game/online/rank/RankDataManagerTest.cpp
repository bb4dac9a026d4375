/*
 * Drives RankDataManager against a stub server on loopback and checks both what it sends and what
 * it makes of the replies. A test queues replies with Answer, or sets one for all further requests
 * with AnswerRest, then issues requests and steps the world until a callback or a request count
 * shows they are finished. Replies are text fields joined by '&', led by a result code. Replies
 * must be set before the frames that carry the requests, and request counts add up within a test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/online/RankDataManager.h"
#include "game/profile/UserDataManager.h"
#include "tests/game/online/rank/RankServerStub.h"
#include "tests/support/FreshGame.h"

namespace {
// A full user key: 10 characters, the country code, then the Base64 nickname.
std::string FullKey(const std::string& head12, const std::string& nickName) {
    return head12 + engine::Base64Encode(nickName);
}

// GoogleTest builds a new fixture for each test, so the manager, the stub's request count and the
// stores installed in SetUp start afresh.
class RankDataManagerTest : public ::testing::Test {
protected:
    // Both in-memory stores are installed before Make creates the component, so nothing it reads
    // from them can come from the machine's real preferences.
    void SetUp() override {
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        manager = Make(server.Address());
    }

    // The 4-second total timeout leaves room for a request and its second try, 8 seconds together,
    // inside the 30-second limit of StepUntil.
    RankDataManager* Make(const std::string& address) {
        engine::Node* node = engine::Node::Create("RankDataManager");
        auto* m = node->AddComponent<RankDataManager>();
        m->GameCode = "G";
        m->BoardName = "B";
        m->BoardNamePrev = "P";
        m->ServerAddress = address;
        m->httpOptions.connectTimeoutMs = 2000;
        m->httpOptions.totalTimeoutMs = 4000;
        return m;
    }

    // Steps frames until DONE holds or the server has answered COUNT requests and a few frames
    // have passed since (bounded: everything is on loopback).
    void StepUntil(const std::function<bool()>& done) {
        // The condition is tested before the first step, so an already true one runs no frame.
        // Running out of time is not reported here: the expectations after the call have to catch
        // it. Each pass advances the game by 1/60 s but sleeps only 1 ms, so game time can pass
        // much faster than real time.
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !done() && std::chrono::steady_clock::now() < giveUp;) {
            engine::World::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Steps until the server has seen COUNT requests and the client has had time to read the
    // last reply.
    void StepUntilServed(size_t count) {
        // The count alone is not enough, because the server sees a request before the client has
        // its reply; no pending request means the exchange has ended.
        StepUntil([&] { return server.RequestCount() >= count && engine::Http::pendingCount() == 0; });
        // These frames give a wrongly made callback the chance to run, which matters to tests that
        // expect none.
        for (int i = 0; i < 10; ++i) engine::World::Get().Step(1.0f / 60);
    }

    // Members are built in this order, so the server already has an address when SetUp passes it
    // to Make.
    FreshGame fresh;
    RankServerStub server;
    RankDataManager* manager = nullptr;
};

}  // namespace

TEST_F(RankDataManagerTest, EveryRequestPostsItsFormFieldsInOrder) {
    // One shared reply serves all seven requests, since they are in flight together and could not
    // be matched to individually queued ones.
    server.AnswerRest("1&1&1");
    manager->RequestCheckUserKey("KEY", {});
    manager->RequestSendScore("AAAAAAAAAAKRbmljaw==", 900, {});
    manager->RequestGetMyRank("USER", {});
    manager->RequestGetRankList("USER", 3, {});
    manager->RequestChangeNickName("OLD", "NEW", {});
    manager->RequestGetPrevSeason("USER", {});
    manager->RequestGetSeasonInfo({});
    StepUntilServed(7);
    std::vector<std::string> requests = server.Requests();
    // Arrival order is not fixed, so whole requests are sorted; the order of fields inside each
    // one is still compared exactly. The previous season shows up as a second getmyrank, told
    // apart by board P.
    std::sort(requests.begin(), requests.end());
    const std::vector<std::string> expected = {
        "changeNickName?gameCode=G&boardName=B&userIDPrev=OLD&userIDNew=NEW",
        "checkUserKey?gameCode=G&userKey=KEY",
        "getcurrentseasoninfo?gameCode=G",
        "getmyrank?gameCode=G&boardName=B&userID=USER",
        "getmyrank?gameCode=G&boardName=P&userID=USER",
        "getrankpage?gameCode=G&boardName=B&userID=USER&page=3",
        "sendscore?gameCode=G&boardName=B&userID=AAAAAAAAAAKRbmljaw%3D%3D&score=900",
    };
    EXPECT_EQ(requests, expected);
}

TEST_F(RankDataManagerTest, PageReplyFillsThePageAndCodeZeroDropsIt) {
    const std::string k1 = FullKey("AAAAAAAAAAKR", "첫째");
    const std::string k2 = FullKey("BBBBBBBBBBUS", "second");
    // Fields are code 1, page 0, last page 4, row count 2, then key, rank and score for each row.
    server.Answer("1&0&4&2&" + k1 + "&1&900&" + k2 + "&2&850");
    // The outer optional tells "not called yet" from "called with a null page", which a bare
    // pointer could not.
    std::optional<const VantorRankInfo*> got;
    manager->RequestGetRankList("USER", 0, [&](const VantorRankInfo* page) { got = page; });
    StepUntil([&] { return got.has_value(); });
    ASSERT_TRUE(got && *got);
    const VantorRankInfo& page = **got;
    EXPECT_EQ(page.pageCurrent, 0);
    EXPECT_EQ(page.pageMax, 4);
    ASSERT_EQ(page.rankUserList.size(), 2u);
    // The row keeps the whole key and also splits it: "KR" is characters 11 and 12, and the
    // nickname is decoded from the rest.
    EXPECT_EQ(page.rankUserList[0], (VantorRankUserInfo{k1, "첫째", "KR", 1, 900}));
    EXPECT_EQ(page.rankUserList[1], (VantorRankUserInfo{k2, "second", "US", 2, 850}));
    EXPECT_EQ(manager->GetRankList(), *got);  // the manager's own record, reused

    // An empty body calls back with none and keeps the page; code 0 drops it.
    server.Answer("");
    // Without the reset the value from the previous request would end the next wait at once.
    got.reset();
    manager->RequestGetRankList("USER", 1, [&](const VantorRankInfo* p) { got = p; });
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, std::optional<const VantorRankInfo*>(nullptr));
    EXPECT_NE(manager->GetRankList(), nullptr);

    server.Answer("0");
    got.reset();
    manager->RequestGetRankList("USER", 1, [&](const VantorRankInfo* p) { got = p; });
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, std::optional<const VantorRankInfo*>(nullptr));
    EXPECT_EQ(manager->GetRankList(), nullptr);
}

TEST_F(RankDataManagerTest, MyRankRepliesMoveTheCachedRankOnlyOnSuccess) {
    struct Case {
        const char* body;
        std::optional<int> callback;
        int rank, rankPrev, score;
    };
    // The rows share one manager, so their order matters: rank 7 from the first row survives both
    // failures and becomes the previous rank when the last row brings 3.
    const Case cases[] = {
        {"1&7&1200", 7, 7, 0, 1200},
        {"", 0, 7, 0, 1200},            // empty body: failure, nothing touched
        {"0", 0, 7, 0, 1200},           // code 0: failure
        {"1&3&1500\n", 3, 3, 7, 1500},  // a trailing line break is fine
    };
    for (const Case& c : cases) {
        server.Answer(c.body);
        std::optional<int> got;
        manager->RequestGetMyRank("USER", [&](int r) { got = r; });
        StepUntil([&] { return got.has_value(); });
        EXPECT_EQ(got, c.callback) << c.body;
        EXPECT_EQ(manager->GetMyRank(), c.rank) << c.body;
        EXPECT_EQ(manager->GetMyRankPrev(), c.rankPrev) << c.body;
        EXPECT_EQ(manager->GetMyScore(), c.score) << c.body;
    }
}

TEST_F(RankDataManagerTest, OtherCodesAndUnreadableRepliesCallNothingBack) {
    struct Case {
        const char* body;
        const char* logLine;  // "" when the reply is just ignored
    };
    // These strings are named locals because the table keeps only their c_str() pointers. Each
    // breaks one thing: a key of 8 characters instead of at least 12, characters outside the
    // Base64 alphabet after a valid head, and a row count of 3 with one row present.
    const std::string shortKey = "1&0&1&1&SHORTKEY&1&900";
    const std::string badBase64 = "1&0&1&1&AAAAAAAAAAKR!!!!&1&900";
    const std::string tooFewRows = "1&0&1&3&" + FullKey("AAAAAAAAAAKR", "a") + "&1&900";
    // Code 2 is readable and passes silently, while the rest must log an error. The last two rows
    // have a negative row count and one too large for a 32-bit int.
    const Case cases[] = {
        {"2", ""},
        {"x", "RequestGetRankListWWW Error"},
        {"1&zero&4&0", "RequestGetRankListWWW Error"},
        {shortKey.c_str(), "RequestGetRankListWWW Error"},
        {badBase64.c_str(), "RequestGetRankListWWW Error"},
        {tooFewRows.c_str(), "RequestGetRankListWWW Error"},
        {"1&0&1&-1", "RequestGetRankListWWW Error"},
        {"1&0&1&99999999999", "RequestGetRankListWWW Error"},
    };
    for (const Case& c : cases) {
        // A capture per case keeps an error logged by an earlier reply from satisfying this one.
        engine::LogCapture log;
        server.Answer(c.body);
        bool called = false;
        // No callback is expected, so the wait goes by request count, taken before the request is
        // issued.
        size_t before = server.RequestCount();
        manager->RequestGetRankList("USER", 0, [&](const VantorRankInfo*) { called = true; });
        StepUntilServed(before + 1);
        EXPECT_FALSE(called) << c.body;
        if (*c.logLine)
            EXPECT_TRUE(log.Contains(c.logLine)) << c.body;
        else
            EXPECT_FALSE(log.Contains("WWW Error")) << c.body;
    }

    // The other requests name their own routine.
    engine::LogCapture log;
    server.AnswerRest("1&nine");
    bool called = false;
    manager->RequestSendScore("AAAAAAAAAAKRbmljaw==", 5, [&](int) { called = true; });
    manager->RequestGetMyRank("USER", [&](int) { called = true; });
    manager->RequestGetPrevSeason("USER", [&](int, int) { called = true; });
    manager->RequestGetSeasonInfo([&](int) { called = true; });
    StepUntilServed(server.RequestCount() + 4);
    EXPECT_FALSE(called);
    for (const char* line : {"RequestSendScoreWWW Error", "RequestGetMyRankWWW Error",
                             "RequestGetPrevSeasonWWW Error", "RequestGetSeasonInfoWWW Error"})
        EXPECT_TRUE(log.Contains(line)) << line;
    server.AnswerRest("2");
    called = false;
    manager->RequestSendScore("AAAAAAAAAAKRbmljaw==", 5, [&](int) { called = true; });
    StepUntilServed(server.RequestCount() + 1);
    EXPECT_FALSE(called);  // a sendscore reply of code 2 is ignored
}

TEST_F(RankDataManagerTest, ANetworkFailureIsTriedOnceMore) {
    // Closed without a reply, then answered.
    server.Answer(std::nullopt);
    // The second try takes this reply, so the caller sees only rank 4 and not the first failure,
    // though that is still logged.
    server.Answer("1&4&10");
    engine::LogCapture log;
    std::optional<int> got;
    manager->RequestGetMyRank("USER", [&](int r) { got = r; });
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, 4);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_TRUE(log.Contains("Rank Error "));

    // Two failures: the failure value after the second try, and no third.
    server.Answer(std::nullopt);
    server.Answer(std::nullopt);
    got.reset();
    manager->RequestGetMyRank("USER", [&](int r) { got = r; });
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, 0);
    EXPECT_EQ(server.RequestCount(), 4u);
    // Rank 4 comes from the successful request above; the failed one leaves it alone.
    EXPECT_EQ(manager->GetMyRank(), 4);

    // A page that never arrives drops the page record; the previous season gets (0, 0).
    server.AnswerRest(std::nullopt);
    std::optional<const VantorRankInfo*> page;
    std::optional<std::pair<int, int>> season;
    manager->RequestGetRankList("USER", 0, [&](const VantorRankInfo* p) { page = p; });
    manager->RequestGetPrevSeason("USER", [&](int r, int s) { season = {r, s}; });
    StepUntil([&] { return page && season; });
    EXPECT_EQ(page, std::optional<const VantorRankInfo*>(nullptr));
    EXPECT_EQ(season, (std::pair{0, 0}));
    // Four earlier requests plus two tries each for the page and the previous season make 8.
    EXPECT_EQ(server.RequestCount(), 8u);
}

TEST_F(RankDataManagerTest, KeyCheckAndSeasonInfoAreNotRetried) {
    server.AnswerRest(std::nullopt);
    std::optional<std::pair<int, std::optional<std::string>>> key;
    std::optional<int> season;
    manager->RequestCheckUserKey("KEY", [&](int code, std::optional<std::string> k) { key = {code, k}; });
    manager->RequestGetSeasonInfo([&](int v) { season = v; });
    StepUntil([&] { return key && season; });
    EXPECT_EQ(key->first, 0);
    // The inner optional is empty on failure, so a missing key is distinct from an empty one.
    EXPECT_FALSE(key->second);
    EXPECT_EQ(season, 0);
    EXPECT_EQ(server.RequestCount(), 2u);

    // This relies on a queued reply being used ahead of the one set by AnswerRest.
    server.Answer("1&K123");
    key.reset();
    manager->RequestCheckUserKey("KEY", [&](int code, std::optional<std::string> k) { key = {code, k}; });
    StepUntil([&] { return key.has_value(); });
    EXPECT_EQ(key->first, 1);
    EXPECT_EQ(key->second, "K123");
}

TEST_F(RankDataManagerTest, AShortUserIdSendsNoScore) {
    bool called = false;
    // At 13 characters the ID is longer than the 12-character head alone, and is still refused.
    manager->RequestSendScore("1234567890123", 10, [&](int) { called = true; });  // 13 characters
    // There is no event to wait for, so half a second of game time stands in for one.
    for (int i = 0; i < 30; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_FALSE(called);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RankDataManagerTest, NoServerAddressFailsWithoutSending) {
    manager->ServerAddress.clear();
    engine::LogCapture log;
    std::optional<int> got;
    // Unlike a short user ID, a missing address does reach the callback, with the failure value 0.
    manager->RequestGetMyRank("USER", [&](int r) { got = r; });
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, 0);
    EXPECT_TRUE(log.Contains("Rank Error no leaderboard server address is set"));
}

// The player's own entry: the profile gets a key once, the score waits while the server is away,
// and a rename moves the entry.
TEST_F(RankDataManagerTest, TheRunScoreWaitsForTheServerAndARenameMovesTheEntry) {
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    profile->SetNickName("Hero");
    ASSERT_EQ(profile->GetUserKey(), "");
    // Shortened so the retry comes after about 30 frames, yet longer than the 10 extra frames of
    // StepUntilServed, which leaves time to check the waiting score and queue the next reply.
    manager->pendingRetrySeconds = 0.5f;
    engine::IPrefs& prefs = engine::Prefs::Store();

    server.Answer("1&ABCDEFGHJKZZ");  // a key handed out
    server.Answer(std::nullopt);      // then the server is away for the first send
    // One call leads to two requests: the profile has no key, so one is fetched first and the
    // score is sent under it.
    manager->PostScore(340);
    StepUntilServed(2);
    EXPECT_EQ(server.Requests()[0], "checkUserKey?gameCode=G&userKey=");
    EXPECT_EQ(profile->GetUserKey(), "ABCDEFGHJKZZ");
    EXPECT_EQ(profile->GetCountryCode(), "ZZ");
    // Saved now because the full key contains the nickname and changes with the rename below.
    const std::string heroKey = profile->GetFullUserKey();
    // The unsent score is held in the preferences, and the entry key stays absent until a send has
    // succeeded.
    EXPECT_EQ(prefs.GetInt(RankDataManager::kPendingScoreKey, -1), 340);
    EXPECT_FALSE(prefs.HasKey(RankDataManager::kEntryKeyKey));

    server.Answer("1&12&340");  // back again: the retry gets through
    StepUntil([&] { return !prefs.HasKey(RankDataManager::kPendingScoreKey); });
    // The three are the key check, the failed send and the retry. ASSERT stops the test before the
    // index below could run past the list.
    ASSERT_EQ(server.RequestCount(), 3u);
    EXPECT_EQ(server.Requests()[2],
              "sendscore?gameCode=G&boardName=B&userID=" + engine::Http::UrlEncode(heroKey) + "&score=340");
    EXPECT_EQ(prefs.GetString(RankDataManager::kEntryKeyKey), heroKey);
    // The reply to the score also updates the cached rank, with no separate rank request.
    EXPECT_EQ(manager->GetMyRank(), 12);

    server.Answer("1");
    // Changing the profile is enough to start the rename request; the test calls nothing on the
    // manager. The reply is therefore queued first.
    profile->SetNickName("Champion");
    StepUntil([&] { return prefs.GetString(RankDataManager::kEntryKeyKey) != heroKey; });
    ASSERT_EQ(server.RequestCount(), 4u);
    EXPECT_EQ(server.Requests()[3],
              "changeNickName?gameCode=G&boardName=B&userIDPrev=" + engine::Http::UrlEncode(heroKey) +
                  "&userIDNew=" + engine::Http::UrlEncode(profile->GetFullUserKey()));
    EXPECT_EQ(prefs.GetString(RankDataManager::kEntryKeyKey), profile->GetFullUserKey());
    // Neither the score nor the rename may be left waiting.
    EXPECT_FALSE(manager->HasPending());
}

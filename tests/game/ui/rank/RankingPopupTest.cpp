/*
 * Runs the ranking popup against a local stub server, from the request through the reply to the
 * rows on screen. A test queues replies by request name, opens the popup or asks for a next page,
 * and steps the world until the server has seen the expected number of requests. That number is
 * then checked as closely as the screen, since the popup must neither ask twice for a page nor
 * give up on one that failed. Own rank and page are separate requests, so a full load counts as
 * two.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/net/Http.h"
#include "engine/platform/Cipher.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Canvas.h"
#include "game/online/RankDataManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopup_Ranking.h"
#include "tests/game/online/rank/RankServerStub.h"
#include "tests/support/FreshGame.h"

namespace {
// A page reply of rows FROM.. (ranks from+1 ..) out of pages 0..LAST.
std::string Page(int page, int last, int from, int count) {
    // The head holds 1, the page, the last page and the row count. Page(1, 2, 20, 20) starts with
    // 1&1&2&20, and its first row is Rival20 with rank 21 and score 4980.
    std::string body = "1&" + std::to_string(page) + "&" + std::to_string(last) + "&" + std::to_string(count);
    for (int i = from; i < from + count; ++i)
        body += "&AAAAAAAAAAKR" + engine::Base64Encode("Rival" + std::to_string(i)) + "&" +
                std::to_string(i + 1) + "&" + std::to_string(5000 - i);
    return body;
}

class RankingPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences and settings are replaced before the profile is created and loaded, so it
        // starts from empty storage and the test keys.
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        UserDataManager* profile = UserDataManager::GetOrCreate();
        profile->Load();
        profile->SetUserKey("ABCDEFGHJKKR");
        profile->SetNickName("Hero");

        rank = engine::Node::Create("RankDataManager")->AddComponent<RankDataManager>();
        // Set before any popup opens, so the requests go to the stub.
        rank->ServerAddress = server.Address();
        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::Node* node = engine::Instantiate("Pop_Rank", canvas);
        ASSERT_NE(node, nullptr);
        node->SetActive(true);
        popup = node->GetComponent<UIPopup_Ranking>();
        popup->InitList();
        // Counts the MyRankLoad messages, which tell that the own row's data has been settled.
        UIMessageProcess::GetOrCreate()->AddListener(OnMessage([this](const UIMessage& m) {
            if (m.messageID == UIMessageDefine::MyRankLoad) ++rankLoads;
        }));
    }

    // Steps the world until the server has seen COUNT requests in total, not COUNT more, and none
    // is pending. The replies arrive in real time, hence the short sleep between frames. After 30
    // seconds it returns without failing, and the checks that follow report the shortfall.
    void StepUntilServed(size_t count) {
        for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !(server.RequestCount() >= count && engine::Http::pendingCount() == 0) &&
             std::chrono::steady_clock::now() < giveUp;) {
            engine::World::Get().Step(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A few more frames let the popup react to the last reply before the test looks at it.
        for (int i = 0; i < 5; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Counts the requests for one page. Matching the whole ending &page=1 keeps page 11 from being
    // counted as page 1.
    size_t PageRequests(const std::string& page) const {
        size_t n = 0;
        for (const auto& r : server.Requests())
            if (r.starts_with("getrankpage") && r.ends_with("&page=" + page)) ++n;
        return n;
    }
    void Open() {
        // A player opens the popup a moment after the start, never in the very first frame.
        while (engine::Time::realtimeSinceStartup() < 1) engine::World::Get().Step(1.0f / 60);
        popup->ShowRankData();
    }

    FreshGame fresh;
    RankServerStub server;
    RankDataManager* rank = nullptr;
    UIPopup_Ranking* popup = nullptr;
    int rankLoads = 0;
};
}  // namespace

TEST_F(RankingPopupTest, TheFirstPageAndTheOwnRowShowAndAReopeningWithin20SecondsAsksNothing) {
    server.AnswerFor("getmyrank", "1&3&870");
    server.AnswerFor("getrankpage", Page(0, 2, 0, 20));
    Open();
    // The loading sign is on as soon as the popup is opened, before a frame has run.
    EXPECT_TRUE(popup->loading->activeSelf());
    StepUntilServed(2);
    EXPECT_FALSE(popup->loading->activeSelf());
    EXPECT_FALSE(popup->error->activeSelf());
    EXPECT_TRUE(popup->scrollViewRank->node().activeSelf());
    EXPECT_EQ(popup->myRankInfo->RankText->text, "3");
    EXPECT_EQ(popup->myRankInfo->ScoreText->text, "870");
    EXPECT_EQ(popup->myRankInfo->UserNameText->text, "Hero");
    EXPECT_EQ(popup->myRankInfo->CountryFlag->sprite, "flag_KR");
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 20u);
    EXPECT_EQ(popup->maxPage, 2);
    EXPECT_EQ(rankLoads, 1);

    Open();
    // The total is already 2, so this returns after its five frames unless the reopening has sent
    // something. In that case the pending request keeps it stepping, and the count below shows it.
    StepUntilServed(2);
    EXPECT_EQ(server.RequestCount(), 2u);
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 20u);
}

TEST_F(RankingPopupTest, ANextPageIsAskedForOnceAndAFailedOneIsAskedForAgain) {
    server.AnswerFor("getmyrank", "1&3&870");
    server.AnswerFor("getrankpage", Page(0, 2, 0, 20));
    Open();
    StepUntilServed(2);

    // The list asks again and again while the page is on its way: one request, for page 1.
    server.AnswerFor("getrankpage", std::nullopt);
    // Two failures are queued because a page request without an answer is retried once: 2 requests
    // for the opening and 2 for page 1 make the 4 awaited below.
    server.AnswerFor("getrankpage", std::nullopt);
    popup->ShowNextPage();
    popup->ShowNextPage();
    popup->ShowNextPage();
    StepUntilServed(4);
    EXPECT_EQ(PageRequests("1"), 2u);  // the first try and its one retry
    // Three calls in a row do not run ahead to page 2; the page moves on only after page 1 has
    // arrived.
    EXPECT_EQ(PageRequests("2"), 0u);
    EXPECT_FALSE(popup->loading->activeSelf());
    EXPECT_FALSE(popup->error->activeSelf());  // a later page that fails only hides the loading
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 20u);

    server.AnswerFor("getrankpage", Page(1, 2, 20, 20));
    popup->ShowNextPage();
    StepUntilServed(5);
    EXPECT_EQ(PageRequests("1"), 3u);
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 40u);
    // New rows are added behind the old ones, so index 20 is the first row of page 1.
    EXPECT_EQ(popup->scrollViewRank->CellData()[20].UserName, "Rival20");

    // The last page is a short one: 20 + 20 + 5 = 45 rows.
    server.AnswerFor("getrankpage", Page(2, 2, 40, 5));
    popup->ShowNextPage();
    StepUntilServed(6);
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 45u);
    popup->ShowNextPage();  // past the last page: nothing is asked
    StepUntilServed(6);
    EXPECT_EQ(server.RequestCount(), 6u);
    EXPECT_EQ(popup->currentPage, 2);
}

TEST_F(RankingPopupTest, AFirstPageThatCannotBeHadShowsTheError) {
    server.AnswerRest(std::nullopt);
    Open();
    // Both the own rank and the page are tried twice, which makes four requests.
    StepUntilServed(4);
    EXPECT_FALSE(popup->loading->activeSelf());
    EXPECT_TRUE(popup->error->activeSelf());
    EXPECT_FALSE(popup->scrollViewRank->node().activeSelf());
    EXPECT_EQ(popup->myRankInfo->RankText->text, "-");
    EXPECT_EQ(rankLoads, 1);  // the own row was filled again, from what is known
}

// A server answering with something the page cannot be read from (or a code it does not know)
// calls nothing back: the popup shows its error instead of loading for ever, and a later page
// that came back unreadable can be asked for again.
TEST_F(RankingPopupTest, AnUnreadablePageReplyEndsTheLoading) {
    // The last body uses the page format but announces 3 rows and carries one, whose key is
    // shorter than those Page() writes.
    for (const char* body : {"x", "2", "\xff&&&&-1&99999999999999&\n", "1&0&1&3&SHORTKEY&1&900"}) {
        SCOPED_TRACE(body);
        popup->lastRequestTime = 0;  // a full reload each time
        size_t before = server.RequestCount();
        server.AnswerFor("getmyrank", "1&3&870");
        server.AnswerFor("getrankpage", body);
        Open();
        StepUntilServed(before + 2);
        EXPECT_FALSE(popup->loading->activeSelf());
        EXPECT_TRUE(popup->error->activeSelf());
        EXPECT_FALSE(popup->scrollViewRank->node().activeSelf());
    }

    popup->lastRequestTime = 0;
    server.AnswerFor("getmyrank", "1&3&870");
    server.AnswerFor("getrankpage", Page(0, 2, 0, 20));
    Open();
    StepUntilServed(server.RequestCount() + 2);
    ASSERT_EQ(popup->scrollViewRank->CellData().size(), 20u);
    server.AnswerFor("getrankpage", "1&zero&4&0");
    size_t asked = PageRequests("1");
    popup->ShowNextPage();
    StepUntilServed(server.RequestCount() + 1);
    // An unreadable reply is not retried by itself, unlike a request without an answer, so there
    // is one more request here and not two.
    EXPECT_EQ(PageRequests("1"), asked + 1);
    EXPECT_FALSE(popup->loading->activeSelf());
    EXPECT_FALSE(popup->error->activeSelf());
    server.AnswerFor("getrankpage", Page(1, 2, 20, 20));
    popup->ShowNextPage();
    StepUntilServed(server.RequestCount() + 1);
    // The unreadable reply has not left page 1 marked as on its way, so the next call asks for it
    // again and its rows join the first 20.
    EXPECT_EQ(PageRequests("1"), asked + 2);
    EXPECT_EQ(popup->scrollViewRank->CellData().size(), 40u);
}

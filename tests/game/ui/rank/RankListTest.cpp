#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ui/UIScrollItem_RankItem.h"
#include "game/ui/UIScrollView_Rank.h"
#include "tests/support/FreshGame.h"

namespace {
std::vector<VantorRankUserInfo> Rows(int from, int count) {
    std::vector<VantorRankUserInfo> rows;
    for (int i = from; i < from + count; ++i)
        rows.push_back({"KEY", "Player" + std::to_string(i), "KR", i + 1, 10000 - i});
    return rows;
}

// The shipped ranking list: a 400-unit view, rows of 72 with 8 between, 400 units of margin.
class RankListTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::Node* popup = engine::Instantiate("Pop_Rank", canvas);
        ASSERT_NE(popup, nullptr);
        popup->SetActive(true);
        list = popup->Find("Panel/List")->GetComponent<UIScrollView_Rank>();
        ASSERT_NE(list, nullptr);
        list->SetPageCallback([this] { ++prevCalls; }, [this] { ++nextCalls; });
        Frames(1);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Moves the view to NORMALIZED (1 the top, 0 the bottom) in steps, as a drag would.
    void ScrollTo(float normalized) {
        float from = list->scrollRect->verticalNormalizedPosition();
        for (int i = 1; i <= 20; ++i) {
            list->scrollRect->SetVerticalNormalizedPosition(from +
                                                            (normalized - from) * static_cast<float>(i) / 20);
            Frames(1);
        }
    }
    std::vector<std::string> ShownNames() const {
        std::vector<std::string> names;
        for (auto* cell : list->Cells())
            if (cell->node().activeSelf())
                names.push_back(static_cast<UIScrollItem_RankItem*>(cell)->UserNameText->text);
        return names;
    }

    FreshGame fresh;
    UIScrollView_Rank* list = nullptr;
    int prevCalls = 0, nextCalls = 0;
};
}  // namespace

TEST_F(RankListTest, EmptyAndShortListsKeepHiddenCellsInAViewSizedContent) {
    list->SetRankInfo({});
    EXPECT_EQ(list->ActiveCellCount(), 0);
    EXPECT_FLOAT_EQ(list->scrollRect->content->size().y, 400);

    // Three rows in a view that fits more: cells fill the view and its margin, the rest hidden.
    list->SetRankInfo(Rows(0, 3));
    EXPECT_EQ(list->ActiveCellCount(), 3);
    EXPECT_GT(list->CellCount(), 6);
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Player0", "Player1", "Player2"}));
    EXPECT_FLOAT_EQ(list->scrollRect->content->size().y, 400);
    EXPECT_EQ(nextCalls, 0);
}

TEST_F(RankListTest, TheEndOfTheLoadedRowsAsksForTheNextPageAndItsRowsFillTheSameCells) {
    list->SetRankInfo(Rows(0, 20));
    // 20 rows of 72 + 19 gaps of 8 + padding 10 + 10.
    EXPECT_FLOAT_EQ(list->scrollRect->content->size().y, 20 * 72 + 19 * 8 + 20);
    EXPECT_LT(list->CellCount(), 20);

    ScrollTo(0.5f);
    EXPECT_EQ(nextCalls, 0);
    ScrollTo(0.0f);
    const int cells = list->CellCount();
    EXPECT_GE(nextCalls, 1);
    EXPECT_EQ(prevCalls, 0);

    // The next page arrives: the hidden cells at the end show its first rows.
    std::vector<VantorRankUserInfo> rows = Rows(0, 40);
    list->UpdateRankInfo(rows);
    std::vector<std::string> shown = ShownNames();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Player20"), shown.end());
    EXPECT_EQ(list->CellCount(), cells);

    // However long the list, scrolling through it re-binds the same few cells.
    list->UpdateRankInfo(Rows(0, 400));
    int most = 0;
    for (float to : {0.5f, 0.0f, 0.8f, 1.0f, 0.0f}) {
        ScrollTo(to);
        most = std::max(most, list->CellCount());
    }
    EXPECT_LE(most, 17);      // a 1200-unit window at 80 units a row, plus one cut at each end
    EXPECT_GE(prevCalls, 1);  // back at the top, before the first row
}

TEST(RankItemTest, TheOwnRowShowsADashWithoutARankAndListRowsShowNumbers) {
    FreshGame fresh;
    engine::Node* node = engine::Instantiate("RankItem");
    ASSERT_NE(node, nullptr);
    auto* item = node->GetComponent<UIScrollItem_RankItem>();
    item->SetRankInfo({"KEY", "Nobody", "US", 0, 0});
    EXPECT_EQ(item->RankText->text, "-");
    EXPECT_EQ(item->ScoreText->text, "-");
    EXPECT_EQ(item->UserNameText->text, "Nobody");
    EXPECT_EQ(item->CountryFlag->sprite, "flag_US");
    item->UpdateContent({"KEY", "Nobody", "??", 0, 0});
    EXPECT_EQ(item->RankText->text, "0");
    EXPECT_EQ(item->ScoreText->text, "0");
    EXPECT_EQ(item->CountryFlag->sprite, "flag_none");
    item->SetRankInfo({"KEY", "Third", "KR", 3, 870});
    EXPECT_EQ(item->RankText->text, "3");
    EXPECT_EQ(item->ScoreText->text, "870");
}

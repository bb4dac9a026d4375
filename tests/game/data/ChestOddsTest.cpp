/*
 * Loads the real tables and checks that, for each chest and each roster size from one fighter to
 * the whole table, every candidate has a weight above zero. A card row's weight is shared among
 * the owned fighters by whole division, so a growing roster can push a small weight down to 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/data/ChestDraw.h"
#include "game/data/TableManager.h"
#include "tests/support/FreshGame.h"

namespace {

// The shipped chest rewards, for players owning the first N fighters of the table.
class ChestOddsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tables.LoadGameTable([] {});
    }
    std::vector<const TableChestRewardInfo*> Rows(int chestNo) const {
        std::vector<const TableChestRewardInfo*> rows;
        if (auto* list = tables.ChestRewardList.Find(chestNo))
            for (auto& row : *list) rows.push_back(row.get());
        return rows;
    }
    // Takes the first n numbers in CharacterList order, or all of them when the table is shorter.
    std::vector<int> Owned(int n) const {
        std::vector<int> owned;
        for (const auto& [no, record] : tables.CharacterList)
            if (static_cast<int>(owned.size()) < n) owned.push_back(no);
        return owned;
    }
    FreshGame fresh;
    TableManager tables;
};

TEST_F(ChestOddsTest, EveryRewardRowKeepsAChanceAtEveryRosterSize) {
    // With no chests the loops below would pass without checking anything.
    ASSERT_FALSE(tables.ChestRewardList.empty());
    const int fighters = static_cast<int>(tables.CharacterList.size());
    ASSERT_GE(fighters, 10);
    // Starts at one fighter, because with none owned a card row yields no candidates to check.
    for (const auto& [chestNo, list] : tables.ChestRewardList)
        for (int n = 1; n <= fighters; ++n)
            for (const FindChestInfo& c : ChestDraw::BuildCandidates(Rows(chestNo), Owned(n)))
                EXPECT_GT(c.prob, 0) << "chest " << chestNo << ", " << n << " fighters: the row of "
                                     << c.Amount << (c.ItemType == RewardItemType::gold ? " gold" : " cards")
                                     << " can never be drawn";
}

}  // namespace

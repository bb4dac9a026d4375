/*
 * Checks the weighted reward draw in stages: reward rows become candidates with running weight
 * sums, draws pick from them without repeats, and a last test follows the same path from a reward
 * list stored in the table manager. The draws use the engine's shared random generator, so tests
 * whose picks could vary seed it first.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/data/ChestDraw.h"
#include "game/data/TableManager.h"

namespace {
TableChestRewardInfo Reward(RewardItemType type, int item, int amount, int prob, const char* goods = "G") {
    return {1, type, item, amount, prob, goods};
}
// The result points into rows, so the vector passed in must outlive it and must not be resized
// meanwhile.
std::vector<const TableChestRewardInfo*> Pointers(const std::vector<TableChestRewardInfo>& rows) {
    std::vector<const TableChestRewardInfo*> out;
    for (auto& r : rows) out.push_back(&r);
    return out;
}
}  // namespace

TEST(ChestDrawTest, CardRowsAreSpreadOverOwnedFighters) {
    std::vector<TableChestRewardInfo> rows = {Reward(RewardItemType::character, 0, 3, 10, "Card"),
                                              Reward(RewardItemType::key, 0, 1, 50),  // not drawable
                                              Reward(RewardItemType::gold, 7, 100, 5, "Gold")};
    // The card row's weight 10 is split over three owned fighters by whole division, 10 / 3 = 3
    // each, and the remainder of 1 is dropped. The key row adds nothing, and gold keeps item 7 and
    // weight 5, so the sums run 3, 6, 9, 14.
    auto candidates = ChestDraw::BuildCandidates(Pointers(rows), {4, 2, 9});
    ASSERT_EQ(candidates.size(), 4u);
    std::vector<int> items, weights, sums;
    for (auto& c : candidates) {
        items.push_back(c.Item);
        weights.push_back(c.prob);
        sums.push_back(c.probSum);
    }
    EXPECT_EQ(items, (std::vector<int>{4, 2, 9, 7}));
    EXPECT_EQ(weights, (std::vector<int>{3, 3, 3, 5}));
    EXPECT_EQ(sums, (std::vector<int>{3, 6, 9, 14}));
    EXPECT_EQ(candidates[0].Amount, 3);
    EXPECT_EQ(candidates[0].goods, "Card");
    EXPECT_EQ(candidates[3].ItemType, RewardItemType::gold);

    // Nobody owned: only gold, even when more are asked for.
    auto goldOnly = ChestDraw::Draw(ChestDraw::BuildCandidates(Pointers(rows), {}), 2);
    ASSERT_EQ(goldOnly.size(), 1u);
    EXPECT_EQ(goldOnly[0].Item, 7);
}

TEST(ChestDrawTest, DrawsByWeightWithoutRepeats) {
    engine::Random::Seed(99);
    {
        engine::LogCapture log;
        EXPECT_TRUE(ChestDraw::Draw({{RewardItemType::gold, 1, 1, 4, 4, "G"}}, 0).empty());
        EXPECT_TRUE(log.Lines().empty());
    }
    // A weight-0 candidate is never picked.
    for (int i = 0; i < 200; ++i) {
        auto picked = ChestDraw::Draw(
            {{RewardItemType::gold, 1, 1, 0, 0, "A"}, {RewardItemType::gold, 2, 1, 4, 4, "B"}}, 1);
        ASSERT_EQ(picked.size(), 1u);
        ASSERT_EQ(picked[0].Item, 2);
    }
    // Draws of all candidates: each once, in varying order; first picks follow the weights.
    std::vector<TableChestRewardInfo> rows = {Reward(RewardItemType::gold, 1, 1, 60),
                                              Reward(RewardItemType::gold, 2, 1, 30),
                                              Reward(RewardItemType::gold, 3, 1, 10)};
    auto candidates = ChestDraw::BuildCandidates(Pointers(rows), {});
    std::map<int, int> alone;
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 3000; ++i) {
        // Five are asked for but three exist, so the draw ends at three. The same candidates serve
        // each round, so Draw must leave the caller's list unchanged.
        auto all = ChestDraw::Draw(candidates, 5);
        std::vector<int> order;
        for (auto& c : all) order.push_back(c.Item);
        ASSERT_EQ(std::set<int>(order.begin(), order.end()).size(), 3u);
        orders.insert(order);
        alone[ChestDraw::Draw(candidates, 1)[0].Item]++;
    }
    // Three items can come in 3 * 2 * 1 = 6 orders.
    EXPECT_EQ(orders.size(), 6u);
    // The weights sum to 100, so item 1 should come first in 0.6 of the draws and item 3 in 0.1.
    // With 3000 draws the standard deviation is below 0.01, well inside the margins.
    EXPECT_NEAR(alone[1] / 3000.0, 0.6, 0.04);
    EXPECT_NEAR(alone[3] / 3000.0, 0.1, 0.03);
}

TEST(ChestDrawTest, OpenChestLogsEachPassAndUsesTheOwnedFighters) {
    TableManager tables;
    // Reward puts 1 in the row's first field, yet OpenChest(5, ...) finds it: the lookup goes by
    // the list's key.
    tables.ChestRewardList[5].push_back(
        std::make_shared<const TableChestRewardInfo>(Reward(RewardItemType::character, 0, 2, 9)));
    tables.ownedCharacterNos = [] { return std::vector<int>{3}; };
    engine::Random::Seed(1);
    engine::LogCapture log;
    auto got = tables.OpenChest(5, 2);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Item, 3);
    // Two picks from one candidate make two passes; the second has no weight left and still logs,
    // as 0/0.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Lines()[1] == "Find Prob 0/0") << log.Lines()[1];
    EXPECT_EQ(log.Lines()[0].rfind("Find Prob ", 0), 0u);
    EXPECT_TRUE(tables.OpenChest(6, 3).empty());
}

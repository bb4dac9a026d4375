#include "game/ai/AISort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// The brains' rankings must come out exactly as a stable sort orders them: ties keep their list
// order, which decides the coin flip's two candidates and the farthest-first ring entry.
TEST(AISortTest, OrdersLikeAStableSortAndKeepsTiesInListOrder) {
    using Entry = std::pair<int, int>;  // (score, position in the input)
    const std::vector<std::vector<int>> cases = {
        {},
        {7},
        {40, 36, 10, 5},
        {5, 10, 36, 40},
        {10, 10, 10, 10},
        {3, 9, 3, 9, 1, 9, 3},
        {0, -5, 12, -5, 12, 0, 7, 7, 7, -1, 30, 2, 2, 18, 4, 4},
    };
    for (const std::vector<int>& scores : cases) {
        std::vector<Entry> mine, reference;
        for (int i = 0; i < static_cast<int>(scores.size()); ++i)
            mine.emplace_back(scores[static_cast<size_t>(i)], i);
        reference = mine;
        auto higher = [](const Entry& a, const Entry& b) { return a.first > b.first; };
        StableSortSmall(mine.begin(), mine.end(), higher);
        std::stable_sort(reference.begin(), reference.end(), higher);
        EXPECT_EQ(mine, reference) << "with " << scores.size() << " scores";
    }
}

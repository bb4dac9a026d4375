/*
 * Turns chest reward rows into a weighted candidate list and draws from it. BuildCandidates lays
 * the weights end to end, so a candidate owns the numbers from the previous probSum up to just
 * below its own, and Draw picks the candidate whose range holds a random number. Draw therefore
 * needs the running totals in list order; it works on its own copy, which shrinks with every pick.
 */
#include "game/data/ChestDraw.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace ChestDraw {

std::vector<FindChestInfo> BuildCandidates(const std::vector<const TableChestRewardInfo*>& rewards,
                                           const std::vector<int>& owned) {
    std::vector<FindChestInfo> candidates;
    int sum = 0;
    for (const TableChestRewardInfo* row : rewards) {
        if (row->itemType == RewardItemType::character) {
            if (owned.empty()) continue;
            // A prob of 100 over 3 owned fighters gives 33 each, 99 in total. When more fighters
            // are owned than prob, the weight is 0 and the entry's empty range can't be hit.
            int weight = static_cast<int>(
                std::floor(static_cast<double>(row->prob) / static_cast<double>(owned.size())));
            for (int characterNo : owned) {
                sum += weight;
                candidates.push_back(
                    {RewardItemType::character, characterNo, row->amount, weight, sum, row->goods});
            }
        } else if (row->itemType == RewardItemType::gold) {
            sum += row->prob;
            candidates.push_back({RewardItemType::gold, row->item, row->amount, row->prob, sum, row->goods});
        }
    }
    return candidates;
}

std::vector<FindChestInfo> Draw(std::vector<FindChestInfo> candidates, int selectCount) {
    int sum = candidates.empty() ? 0 : candidates.back().probSum;
    std::vector<FindChestInfo> picked;
    for (int pass = 0; pass < selectCount; ++pass) {
        int b = sum > 0 ? engine::Random::Range(0, sum) : 0;
        engine::Log::Info("Find Prob " + std::to_string(b) + "/" + std::to_string(sum));
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (b >= candidates[i].probSum) continue;
            int weight = candidates[i].prob;
            picked.push_back(candidates[i]);
            sum -= weight;
            // Closes the hole left by the pick: weights 10, 20, 30 have totals 10, 30, 60, and
            // taking the second leaves 10, 40 with sum 40.
            for (size_t j = i + 1; j < candidates.size(); ++j) candidates[j].probSum -= weight;
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    std::vector<FindChestInfo> result;
    while (!picked.empty()) {
        int at = engine::Random::Range(0, static_cast<int>(picked.size()));
        result.push_back(std::move(picked[static_cast<size_t>(at)]));
        picked.erase(picked.begin() + at);
    }
    return result;
}

}  // namespace ChestDraw

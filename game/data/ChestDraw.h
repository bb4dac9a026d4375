#pragma once
#include <string>
#include <vector>

#include "game/data/TableRecords.h"

// One drawable chest reward.
struct FindChestInfo {
    RewardItemType ItemType{};
    int Item = 0;  // fighter number for cards; the reward row's item for gold
    int Amount = 0;
    int prob = 0;
    int probSum = 0;  // running total of the weights up to and including this one
    std::string goods;
};

// What the chest-opening popup receives.
struct FindChestList {
    std::vector<FindChestInfo> list;
    int pickCount = 0;
    int adsPickCount = 0;
    std::string goods;
};

namespace ChestDraw {

// The candidates of REWARDS for a player owning OWNED (in acquisition order): each card row
// is spread over the owned fighters with weight floor(prob / owned), gold rows stand as they
// are, other kinds are left out.
std::vector<FindChestInfo> BuildCandidates(const std::vector<const TableChestRewardInfo*>& rewards,
                                           const std::vector<int>& owned);
// Draws up to SELECTCOUNT candidates by weight without replacement (the shared random
// generator), then returns them in random order.
std::vector<FindChestInfo> Draw(std::vector<FindChestInfo> candidates, int selectCount);

}  // namespace ChestDraw

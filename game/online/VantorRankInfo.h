#pragma once
#include <string>
#include <vector>

// One leaderboard row as the server sent it.
struct VantorRankUserInfo {
    std::string UserKey;      // the full user key: 12 characters, then the Base64 of the nickname
    std::string UserName;     // the nickname decoded from it
    std::string CountryCode;  // characters 10 and 11 of the key
    int Rank = 0;
    int Score = 0;

    bool operator==(const VantorRankUserInfo&) const = default;
};

// One page of the leaderboard.
struct VantorRankInfo {
    int pageCurrent = 0;
    int pageMax = 0;
    std::vector<VantorRankUserInfo> rankUserList;
};

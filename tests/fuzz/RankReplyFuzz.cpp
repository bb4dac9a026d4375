// Leaderboard replies come from the network: every reader must stay within the text, whatever it
// holds, and a page it accepts must be what it declared.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/online/RankReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    VantorRankInfo page;
    std::string why;
    if (RankReply::ParsePage(body, page, why) == RankReply::PageResult::page) {
        for (const VantorRankUserInfo& row : page.rankUserList) {
            if (row.UserKey.size() < 12 || row.CountryCode.size() > 6) std::abort();
            if (RankReply::SanitizeUtf8(row.UserName) != row.UserName) std::abort();
        }
    }
    std::vector<int> values;
    if (RankReply::ParseValues(body, 2, values, why) == RankReply::ValuesResult::ok && values.size() != 2)
        std::abort();
    return 0;
}

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/online/VantorRankInfo.h"

// Reading the leaderboard server's replies: text whose fields are separated by '&', field 0 a
// decimal result code. Replies come from the network, so nothing here trusts them: every number
// must be a decimal that fits an int, every row key must split, and a page must hold as many
// rows as it declares.
namespace RankReply {

// The longest row key taken (the 12-character key plus the Base64 of a long nickname).
constexpr size_t kMaxUserKeyLength = 256;

std::vector<std::string_view> Split(std::string_view body);
// A decimal int, blanks around it allowed; none for anything else (empty, a sign alone, letters,
// out of range).
std::optional<int> ParseInt(std::string_view field);
// Valid UTF-8 as it stands; every byte that does not start a valid sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// A row from its key and numbers; none with WHY filled when the key cannot be split (shorter
// than 12 characters, over-long, or a nickname part that is not Base64) or a number is bad.
std::optional<VantorRankUserInfo> ParseRow(std::string_view key, std::string_view rank,
                                           std::string_view score, std::string& why);

// A page reply.
enum class PageResult {
    page,       // code 1 and its rows: PAGE is filled
    empty,      // an empty body
    failed,     // code 0
    ignored,    // another code
    malformed,  // WHY says what was wrong
};
PageResult ParsePage(std::string_view body, VantorRankInfo& page, std::string& why);

// A reply of a code and, on code 1, VALUES further ints ("1&rank&score").
enum class ValuesResult { ok, empty, failed, ignored, malformed };
ValuesResult ParseValues(std::string_view body, int count, std::vector<int>& values, std::string& why);

}  // namespace RankReply

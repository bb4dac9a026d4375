/*
 * Reads the leaderboard's text replies, whose fields are separated by '&', into numbers, rows and
 * pages. ParsePage and ParseValues work alike: they split the body, take the result code from
 * field 0 and read the rest only when it is 1. Code 0 becomes failed, other numbers become
 * ignored, and text that does not fit becomes malformed with the reason in WHY. Text kept from a
 * reply passes through SanitizeUtf8, so what reaches the rows and the log is valid UTF-8.
 */
#include "game/online/RankReply.h"

#include <charconv>
#include <limits>

#include "engine/platform/Cipher.h"

namespace RankReply {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The length of the valid UTF-8 sequence at the start of TEXT, 0 when there is none.
size_t Utf8SequenceLength(std::string_view text) {
    // A plain char may be signed, which would make bytes from 0x80 up negative and break the
    // comparisons below. TEXT must not be empty.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    // The smallest code point that needs this length. It rules out overlong forms: C0 AF decodes
    // to 0x2F, below 0x80, and is refused.
    unsigned int min;
    unsigned int code;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        // A continuation byte without a lead, or a byte that starts no sequence.
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each further byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, which is at
        // least 0x800, so the length is 3.
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The result code in field 0; none, with WHY filled, when it is not a number.
std::optional<int> ReadCode(const std::vector<std::string_view>& fields, std::string& why) {
    std::optional<int> code = ParseInt(fields[0]);
    // Without an '&' field 0 is the whole body, so only its first 32 bytes go into the message.
    if (!code) why = "the result code '" + SanitizeUtf8(fields[0].substr(0, 32)) + "' is not a number";
    return code;
}
}  // namespace

// Empty fields are kept: "1&5&" gives "1", "5" and "", and an empty body gives one empty field.
// The views point into BODY and are valid only as long as its text is.
std::vector<std::string_view> Split(std::string_view body) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) {
            fields.push_back(body.substr(start));
            return fields;
        }
        fields.push_back(body.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<int> ParseInt(std::string_view field) {
    field = Trim(field);
    // std::from_chars accepts neither blanks nor a leading plus, so both are taken off first: "
    // +42" gives 42.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field has to be used up, so "12abc" is no number. Reading into a long long lets
    // 3000000000 parse here and be refused by the int range below.
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        size_t length = Utf8SequenceLength(text);
        if (length == 0) {
            // The bytes of U+FFFD. Only one byte is skipped, so good text right after a bad byte
            // is kept.
            out += "\xEF\xBF\xBD";
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    return out;
}

// A key is twelve characters, the last two of them the country code, followed by the nickname in
// Base64: "ABCDEFGHI1KRQm9i" gives KR and Bob. The length check comes first because substr throws
// when it starts past the end.
std::optional<VantorRankUserInfo> ParseRow(std::string_view key, std::string_view rank,
                                           std::string_view score, std::string& why) {
    if (key.size() < 12) {
        why = "the row key '" + SanitizeUtf8(key) + "' is shorter than 12 characters";
        return std::nullopt;
    }
    if (key.size() > kMaxUserKeyLength) {
        why = "a row key is longer than " + std::to_string(kMaxUserKeyLength) + " characters";
        return std::nullopt;
    }
    std::optional<std::string> name = engine::Base64Decode(key.substr(12));
    if (!name) {
        why = "the nickname of the row key '" + SanitizeUtf8(key) + "' is not Base64";
        return std::nullopt;
    }
    std::optional<int> rankValue = ParseInt(rank);
    std::optional<int> scoreValue = ParseInt(score);
    if (!rankValue || !scoreValue) {
        why = "a row's rank or score is not a number";
        return std::nullopt;
    }
    VantorRankUserInfo row;
    row.UserKey = SanitizeUtf8(key);
    row.CountryCode = SanitizeUtf8(key.substr(10, 2));
    // Base64 can decode to any bytes, so the name is cleaned after decoding.
    row.UserName = SanitizeUtf8(*name);
    row.Rank = *rankValue;
    row.Score = *scoreValue;
    return row;
}

PageResult ParsePage(std::string_view body, VantorRankInfo& page, std::string& why) {
    if (body.empty()) return PageResult::empty;
    if (Trim(body).empty()) return PageResult::failed;  // no fields at all
    std::vector<std::string_view> fields = Split(body);
    std::optional<int> code = ReadCode(fields, why);
    if (!code) return PageResult::malformed;
    if (*code == 0) return PageResult::failed;
    if (*code != 1) return PageResult::ignored;
    if (fields.size() < 4) {
        why = "a page reply needs its page, last page and row count";
        return PageResult::malformed;
    }
    std::optional<int> current = ParseInt(fields[1]);
    std::optional<int> last = ParseInt(fields[2]);
    std::optional<int> count = ParseInt(fields[3]);
    if (!current || !last || !count) {
        why = "the page, last page or row count is not a number";
        return PageResult::malformed;
    }
    // Checked before the reserve below, so a wrong count cannot ask for a huge allocation. Ten
    // fields hold (10 - 4) / 3 = 2 rows; fields beyond the declared rows are ignored.
    if (*count < 0 || static_cast<size_t>(*count) > (fields.size() - 4) / 3) {
        why = "the page declares " + std::to_string(*count) + " rows but holds " +
              std::to_string((fields.size() - 4) / 3);
        return PageResult::malformed;
    }
    std::vector<VantorRankUserInfo> rows;
    rows.reserve(static_cast<size_t>(*count));
    for (int j = 0; j < *count; ++j) {
        // Row 0 starts at field 4 and row 1 at field 7.
        size_t at = 4 + 3 * static_cast<size_t>(j);
        std::optional<VantorRankUserInfo> row = ParseRow(fields[at], fields[at + 1], fields[at + 2], why);
        // One bad row refuses the whole page.
        if (!row) return PageResult::malformed;
        rows.push_back(std::move(*row));
    }
    // PAGE is written only once every row has been read, so any other result leaves it unchanged.
    page.pageCurrent = *current;
    page.pageMax = *last;
    page.rankUserList = std::move(rows);
    return PageResult::page;
}

ValuesResult ParseValues(std::string_view body, int count, std::vector<int>& values, std::string& why) {
    values.clear();
    // A blank body counts as empty here, while ParsePage calls it failed.
    if (body.empty() || Trim(body).empty()) return ValuesResult::empty;
    std::vector<std::string_view> fields = Split(body);
    std::optional<int> code = ReadCode(fields, why);
    if (!code) return ValuesResult::malformed;
    if (*code == 0) return ValuesResult::failed;
    if (*code != 1) return ValuesResult::ignored;
    // The code takes one field, so two values need three: "1&5&1200" gives 5 and 1200. Further
    // fields are ignored.
    if (fields.size() < static_cast<size_t>(count) + 1) {
        why = "the reply has " + std::to_string(fields.size() - 1) + " values, " + std::to_string(count) +
              " expected";
        return ValuesResult::malformed;
    }
    for (int i = 1; i <= count; ++i) {
        std::optional<int> value = ParseInt(fields[static_cast<size_t>(i)]);
        if (!value) {
            why = "value " + std::to_string(i) + " of the reply is not a number";
            return ValuesResult::malformed;
        }
        // VALUES is complete only when the result is ok; a bad later value leaves the earlier ones
        // in it.
        values.push_back(*value);
    }
    return ValuesResult::ok;
}

}  // namespace RankReply

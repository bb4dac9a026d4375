/*
 * Checks and decodes the text that requests carry, using pure functions without shared state. The
 * id checks build on each other: an entry id must be a valid reader id, which is a nickname with
 * or without a user key in front, and a nickname must pass DecodeBase64 and then IsCleanUtf8.
 * Number parsing, name checks and the masking of ids stand on their own.
 */
#include "server/RequestValidation.h"

#include <algorithm>
#include <array>

namespace leaderboard {

namespace {

// Holds the ten digits and every capital letter except O, so an O among the first ten characters
// makes a key invalid.
constexpr std::string_view kKeyAlphabet = "0ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
constexpr size_t kUserKeyLength = 12;
// The game posts no id of 13 characters or fewer, and its page reader cannot split a row key
// shorter than 12 (it reads the country at 10 and 11 and the nickname from 12 on): one such row
// would make every page that holds it unreadable.
constexpr size_t kMinEntryIdLength = 13;

// Gives -1 for anything outside the alphabet, '=' included, which is how DecodeBase64 refuses
// padding in the wrong place.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsValidNickNameText(std::string_view base64, const IdentityLimits& limits) {
    auto bytes = DecodeBase64(base64);
    if (!bytes || bytes->empty()) return false;
    size_t chars = 0;
    // IsCleanUtf8 must run first because it fills chars. The limit counts code points, not bytes,
    // so a three-byte character counts once.
    return IsCleanUtf8(*bytes, chars) && chars >= 1 && chars <= limits.maxNickNameChars;
}

}  // namespace

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    // Braces and colons are refused, so a name that passes cannot break the hash tag or the
    // sections of a Redis key built from it.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

bool IsValidUserKey(std::string_view key) {
    if (key.size() != kUserKeyLength) return false;
    for (size_t i = 0; i < 10; ++i) {
        if (kKeyAlphabet.find(key[i]) == std::string_view::npos) return false;
    }
    // The last two places take any capital letter, O included, but no digit: "A1B2C3D4E5KR"
    // passes.
    return key[10] >= 'A' && key[10] <= 'Z' && key[11] >= 'A' && key[11] <= 'Z';
}

bool IsValidReaderId(std::string_view id, const IdentityLimits& limits) {
    // The size test guarantees that some text follows the key. When this form does not fit, the
    // whole id is still tried as a bare nickname.
    if (id.size() > kUserKeyLength && IsValidUserKey(id.substr(0, kUserKeyLength)) &&
        IsValidNickNameText(id.substr(kUserKeyLength), limits))
        return true;
    return IsValidNickNameText(id, limits);
}

bool IsValidEntryId(std::string_view id, const IdentityLimits& limits) {
    // Base64 comes in groups of four and a key is 12 long, so the shortest id that passes has 16
    // characters in either form.
    return id.size() > kMinEntryIdLength && IsValidReaderId(id, limits);
}

std::optional<int64_t> ParseDecimal(std::string_view text, int64_t max) {
    // Ten digits reach at most 9999999999, so the sum below cannot overflow. Leading zeros count
    // towards the ten, and signs are refused as non-digits.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max) return std::nullopt;
    return value;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // Reading the second-last character is sound because the text has at least four by now.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        std::array<int, 4> v{};
        bool last = i + 4 == text.size();
        for (size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            if (c == '=' && last && j >= 4 - padding) {
                v[j] = 0;
                continue;
            }
            v[j] = Base64Value(c);
            if (v[j] < 0) return std::nullopt;
        }
        uint32_t triple = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>((triple >> 16) & 0xFF));
        if (!last || padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (!last || padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
        // The bits that padding drops must be zero, so every text has exactly one spelling.
        if (last && padding == 1 && (v[2] & 0x3) != 0) return std::nullopt;
        // "QQ==" decodes to "A"; "QR==" would give the same byte, but its spare bits are 1, so it
        // is refused.
        if (last && padding == 2 && (v[1] & 0xF) != 0) return std::nullopt;
    }
    return out;
}

bool IsCleanUtf8(std::string_view bytes, size_t& chars) {
    chars = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        uint32_t cp = 0;
        size_t extra = 0;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text before its continuation bytes are
        // read.
        if (i + extra >= bytes.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of continuation bytes: C0 80 decodes to 0, below the 0x80
        // that a two-byte form must reach, and is refused.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // These are valid UTF-8 but still refused: control characters, DEL, and the line and
        // paragraph separators.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return false;
        i += extra + 1;
        ++chars;
    }
    return true;
}

// Keeps the first four characters and the length, so a 16-character id starting with ABCD becomes
// "ABCD...(16)".
std::string MaskId(std::string_view id) {
    std::string out(id.substr(0, std::min<size_t>(4, id.size())));
    out += "...(" + std::to_string(id.size()) + ")";
    return out;
}

}  // namespace leaderboard

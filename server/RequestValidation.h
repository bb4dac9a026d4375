#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace leaderboard {

// Limits on what a request may carry; the defaults fit what the game sends.
struct IdentityLimits {
    size_t maxNickNameChars = 14;  // the nickname editor's own limit, in characters
};

// Game codes and board names: 1 to 32 of [A-Za-z0-9_.-]. They become parts of store keys, so
// nothing else (no braces, colons or spaces) is let through.
bool IsValidName(std::string_view name);

// A user key: 10 characters of the key alphabet (base-34 digits "A".."Z" without "O", "1".."9",
// and the padding "0") followed by a two-letter upper-case country code.
bool IsValidUserKey(std::string_view key);

// A full user key a reader may ask about: a user key followed by the Base64 text of a nickname
// (valid UTF-8, 1 to maxNickNameChars characters, no control characters), or that Base64 text
// alone, which is what a profile without a user key sends.
bool IsValidReaderId(std::string_view id, const IdentityLimits& limits = {});

// A full user key that may hold a board entry: a reader id longer than 13 characters.
bool IsValidEntryId(std::string_view id, const IdentityLimits& limits = {});

// A plain decimal number from 0 to max: digits only, no sign, no spaces, at most 10 digits.
std::optional<int64_t> ParseDecimal(std::string_view text, int64_t max);

// Standard Base64 with padding; nothing when the text is not exactly that.
std::optional<std::string> DecodeBase64(std::string_view text);

// True when the bytes are well-formed UTF-8 without control characters; counts the characters.
bool IsCleanUtf8(std::string_view bytes, size_t& chars);

// What a log line shows of a user id: its first four characters and its length, never the whole id.
std::string MaskId(std::string_view id);

}  // namespace leaderboard

/*
 * Checks that decoding to UTF-8 keeps good text intact and turns undecodable bytes into U+FFFD
 * instead of failing.
 */
#include <gtest/gtest.h>

#include "engine/platform/TextDecoder.h"

TEST(TextDecoderTest, DecodesEucKrKoreanText) {
    engine::IconvTextDecoder decoder;
    // KS X 1001: 한 C7D1, 글 B1DB, 가 B0A1; 똠 8C63 is one of the extended (code page 949) syllables.
    EXPECT_EQ(decoder.ToUtf8("\xC7\xD1\xB1\xDB", engine::TextEncoding::EucKr), "한글");
    EXPECT_EQ(decoder.ToUtf8("No,\xB0\xA1\r\n1,\x8C\x63", engine::TextEncoding::EucKr), "No,가\r\n1,똠");
    EXPECT_EQ(decoder.ToUtf8("plain ASCII, 123", engine::TextEncoding::EucKr), "plain ASCII, 123");
}

TEST(TextDecoderTest, InvalidBytesBecomeReplacementCharacters) {
    engine::IconvTextDecoder decoder;
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(decoder.ToUtf8("a\xFF"
                             "b",
                             engine::TextEncoding::Utf8),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(decoder.ToUtf8("ok\xC7", engine::TextEncoding::EucKr), "ok\xEF\xBF\xBD");  // cut-off pair
    EXPECT_EQ(decoder.ToUtf8("\xED\x95\x9C", engine::TextEncoding::Utf8), "한");
    // The two-byte character sits after 10000 plain bytes, so output must stay complete well
    // beyond a short string.
    std::string big(10000, 'x');
    big += "\xC7\xD1";
    EXPECT_EQ(decoder.ToUtf8(big, engine::TextEncoding::EucKr), std::string(10000, 'x') + "한");
}

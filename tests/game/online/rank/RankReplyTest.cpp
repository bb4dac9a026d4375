/*
 * Feeds literal text to the parsing functions of RankReply and compares the results, with no
 * server involved. The tests follow a reply from its outside in: splitting on '&', reading
 * whole-string integers, taking a row key apart, and repairing the nickname's bytes. Bad input is
 * expected to come back as an empty result, not as a partly read value.
 */
#include <gtest/gtest.h>

#include "game/online/RankReply.h"

TEST(RankReplyTest, NumbersAreDecimalIntsOnly) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // The range is that of a 32-bit int: 2147483647 passes and one more gives nullopt. The lowest
    // value is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {" 7\r\n", 7},
        {"-3", -3},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1.5", std::nullopt},
        {"12abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RankReply::ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(RankReplyTest, SplitKeepsEmptyFields) {
    // Each '&' separates two fields, so three of them make four fields and an empty text still
    // makes one.
    EXPECT_EQ(RankReply::Split("1&&2&"), (std::vector<std::string_view>{"1", "", "2", ""}));
    EXPECT_EQ(RankReply::Split(""), (std::vector<std::string_view>{""}));
}

TEST(RankReplyTest, RowKeysSplitIntoCountryAndNickname) {
    std::string why;
    // The first 12 characters are the fixed part and end in the country, "KR". The rest is base64:
    // each '/' stands for six one bits, so four of them give 24 bits.
    auto row = RankReply::ParseRow("ABCDEFGHIJKR////", "1", "900", why);  // three 0xFF bytes
    ASSERT_TRUE(row);
    EXPECT_EQ(row->CountryCode, "KR");
    // Bytes that are not UTF-8 are shown as replacement characters, never passed on raw.
    EXPECT_EQ(row->UserName, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    auto exact = RankReply::ParseRow("ABCDEFGHIJKR", "2", "0", why);  // no nickname at all
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->UserName, "");

    // Eleven characters, one short of the fixed part.
    EXPECT_FALSE(RankReply::ParseRow("ABCDEFGHIJK", "1", "1", why));
    EXPECT_NE(why.find("shorter than 12"), std::string::npos);
    EXPECT_FALSE(RankReply::ParseRow(std::string(300, 'A'), "1", "1", why));
    EXPECT_FALSE(RankReply::ParseRow("ABCDEFGHIJKRbmljaw==", "one", "1", why));
}

TEST(RankReplyTest, SanitizeKeepsValidUtf8AndReplacesTheRest) {
    EXPECT_EQ(RankReply::SanitizeUtf8("abc 첫째"), "abc 첫째");
    // The literal is broken before "b" because a hex escape takes in every hex digit that follows,
    // and \xAFb would be read as one number.
    EXPECT_EQ(RankReply::SanitizeUtf8("a\xC0\xAF"
                                      "b"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");                                                                              // overlong
    // One replacement character per bad byte, so three here and not one for the whole sequence.
    EXPECT_EQ(RankReply::SanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(RankReply::SanitizeUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
}

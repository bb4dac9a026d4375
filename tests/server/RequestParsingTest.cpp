/*
 * Checks how request text and command lines are turned into typed values, without a store or a
 * running service. The tests cover form bodies, player ids, decimal numbers, server options and
 * the game codes file. Most of them are tables of inputs with the expected verdict, and where a
 * parser gives a reason the exact text is compared, so rewording a message means changing the
 * table too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/FormParser.h"
#include "server/RequestValidation.h"
#include "server/ServerOptions.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

TEST(FormParserTest, DecodesFieldsInOrder) {
    std::string error;
    // An escaped plus stays a plus and a bare one becomes a space: "ab%2Bc%3D" gives "ab+c=" and
    // "a+b" gives "a b". "empty=" and "flag" both count as present with an empty value, which
    // makes five fields, while a name that was not sent gives no value at all.
    auto form = ParseForm("gameCode=arena&userID=ab%2Bc%3D&nick=a+b&empty=&flag", error);
    ASSERT_TRUE(form) << error;
    ASSERT_EQ(form->All().size(), 5u);
    EXPECT_EQ(form->All()[0].first, "gameCode");
    EXPECT_EQ(*form->Get("userID"), "ab+c=");
    EXPECT_EQ(*form->Get("nick"), "a b");
    EXPECT_EQ(*form->Get("empty"), "");
    EXPECT_EQ(*form->Get("flag"), "");
    EXPECT_FALSE(form->Get("missing"));
    EXPECT_TRUE(ParseForm("", error));
    // Empty pieces between or after '&' are skipped, not treated as fields without a name.
    EXPECT_TRUE(ParseForm("a=1&&b=2&", error));
}

TEST(FormParserTest, RefusesBrokenOrOversizedForms) {
    struct Case {
        std::string body;
        const char* reason;
    };
    // The last two rows tell two limits apart: 3000 bytes are refused for the size of the body,
    // while the 602-byte body is refused for its one long field.
    std::vector<Case> cases = {
        {"a=%", "broken percent escape"},
        {"a=%4", "broken percent escape"},
        {"a=%zz", "broken percent escape"},
        {"=1", "empty field name"},
        {"a=1&a=2", "repeated field a"},
        {"a%00b=1", "control character in field name"},
        {std::string(3000, 'a'), "body too large"},
        {"a=" + std::string(600, 'x'), "field too long"},
    };
    std::string many;
    // The names f0 to f16 all differ and the body is only 92 bytes long, so neither the
    // repeated-field check nor a size limit can be what refuses it.
    for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + "=1&";
    cases.push_back({many, "too many fields"});
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseForm(c.body, error)) << c.body.substr(0, 40);
        EXPECT_EQ(error, c.reason) << c.body.substr(0, 40);
    }
}

TEST(RequestValidationTest, IdsAreACleanNicknameWithOrWithoutAUserKey) {
    struct Case {
        std::string id;
        bool entry;
        bool reader;
    };
    // An entry id is 12 key characters followed by the Base64 nickname; a reader id may also be
    // the nickname alone. The length limit is in characters, not Base64 text: 14 pass and 15 fail.
    // The Korean name is 4 characters in 12 UTF-8 bytes. In the last row "YR==" would decode to
    // the same "a" as "YQ==", so only the spelling with zero padding bits is accepted.
    std::vector<Case> cases = {
        {EntryId("A", "Player"), true, true},
        {"FTQJHQI9M4ZZ" + Base64("\xED\x94\x8C\xEB\xA0\x88\xEC\x9D\xB4\xEC\x96\xB4"), true, true},  // Korean
        {EntryId("A", "ABCDEFGHIJKLMN"), true, true},  // 14 characters
        {EntryId("A", "ABCDEFGHIJKLMNO"), false, false},
        {Base64("Player"), false, true},               // a profile without a user key
        {"AAAAAAAAAAKR", false, false},                // no nickname
        {"AAAAAAAAAAkr" + Base64("x"), false, false},  // lower-case country, and not a nickname either
        {EntryId("A", "tab\there"), false, false},
        {EntryId("A", "\xC0\xAF"), false, false},                   // overlong '/'
        {EntryId("A", "\xED\xA0\x80"), false, false},               // a surrogate
        {"AAAAAAAAAAKR" + Base64("x").substr(0, 3), false, false},  // cut Base64
        {"AAAAAAAAAAKRUGxheWVz=", false, false},
        {"AAAAAAAAAAKRYR==", false, false},  // padding bits set: two spellings of one text
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidEntryId(c.id), c.entry) << c.id;
        EXPECT_EQ(IsValidReaderId(c.id), c.reader) << c.id;
    }
    EXPECT_EQ(*DecodeBase64("UGxheWVy"), "Player");
    // The mask keeps the first four characters and the full length: 12 for the key plus 8 for
    // "UGxheWVy" is 20.
    EXPECT_EQ(MaskId(EntryId("A", "Player")), "AAAA...(20)");
}

TEST(RequestValidationTest, NumbersAreBarePositiveDecimals) {
    // The second argument is the largest value allowed, itself included. Leading zeros are
    // accepted, so "007" is 7.
    EXPECT_EQ(ParseDecimal("0", 10), 0);
    EXPECT_EQ(ParseDecimal("007", 10), 7);
    EXPECT_EQ(ParseDecimal("2147483647", 2147483647), 2147483647);
    // "11" is well formed and fails only because it is above the limit of 10; the long number must
    // be refused too, not wrapped into range.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1.0", "0x10", "11", "99999999999"})
        EXPECT_FALSE(ParseDecimal(bad, 10)) << bad;
}

std::optional<ServerOptions> Parse(std::vector<std::string> args, std::string& error) {
    return ParseServerOptions(args, error);
}

TEST(ServerOptionsTest, ReadsServeAndRolloverCommands) {
    std::string error;
    // Without a command word the arguments mean serve, and a rate of 0 is accepted as a value.
    auto serve =
        Parse({"--port", "8080", "--db", "b.db", "--game-codes", "arena,other", "--rate", "0"}, error);
    ASSERT_TRUE(serve) << error;
    EXPECT_EQ(serve->command, ServerOptions::Command::serve);
    EXPECT_EQ(serve->port, 8080);
    EXPECT_EQ(serve->service.gameCodes, (std::set<std::string>{"arena", "other"}));
    EXPECT_EQ(serve->http.ratePerSecond, 0);
    auto roll =
        Parse({"rollover", "--board", "season", "--redis", "10.0.0.5:6379", "--game-codes", "arena"}, error);
    ASSERT_TRUE(roll) << error;
    EXPECT_EQ(roll->command, ServerOptions::Command::rollover);
    // No --prev was given, so the name is made from the board: "season" becomes "season_prev".
    EXPECT_EQ(roll->prevBoard, "season_prev");
    EXPECT_EQ(roll->redisAddress, "10.0.0.5:6379");
}

TEST(ServerOptionsTest, NamesWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // No store and two stores give the same message. In the "a,{b}" row only the bad code is
    // named, though a good one comes before it.
    std::vector<Case> cases = {
        {{"--db", "b.db", "--game-codes", "arena"}, "--port is required"},
        {{"--port", "1", "--game-codes", "arena"}, "give exactly one store: --db FILE or --redis HOST:PORT"},
        {{"--port", "1", "--db", "a", "--redis", "h:1", "--game-codes", "a"},
         "give exactly one store: --db FILE or --redis HOST:PORT"},
        {{"--port", "1", "--db", "a"}, "no game codes: give --game-codes or --game-codes-file"},
        {{"--port", "70000", "--db", "a", "--game-codes", "a"},
         "--port needs a whole number from 0 to 65535"},
        {{"--port", "1", "--redis", "nohost", "--game-codes", "a"}, "--redis needs HOST:PORT"},
        {{"--port", "1", "--db", "a", "--game-codes", "a,{b}"},
         "bad game code '{b}' (1 to 32 of A-Z a-z 0-9 _ . -)"},
        {{"--port", "1", "--db", "a", "--game-codes", "a", "--colour", "red"}, "unknown option --colour"},
        {{"--port"}, "--port needs a value"},
        {{"rollover", "--db", "a", "--game-codes", "a"},
         "rollover needs --board NAME (and --prev NAME, different) of 1 to 32 of A-Z a-z 0-9 _ . -"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(ServerOptionsTest, GameCodesFileSkipsCommentsAndNamesABadLine) {
    auto path = std::filesystem::temp_directory_path() / ("arena-game-codes-" + std::to_string(getpid()));
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(path) << "# live games\narena\r\n\n  other  \nbad code\n";
    std::set<std::string> codes;
    std::string error;
    EXPECT_FALSE(LoadGameCodes(path.string(), codes, error));
    EXPECT_EQ(error, path.string() + ":5: bad game code 'bad code'");
    EXPECT_EQ(codes, (std::set<std::string>{"arena", "other"}));
    std::filesystem::remove(path);
    EXPECT_FALSE(LoadGameCodes(path.string(), codes, error));
}

}  // namespace
}  // namespace leaderboard::testing

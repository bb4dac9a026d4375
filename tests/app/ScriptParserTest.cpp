/*
 * Checks the script language from text to commands and from file to text. Parse turns a script
 * into commands that carry their line number, their split words and the unsplit remainder, or
 * fails with one line number and one message. ReadFile loads a script whole and refuses folders,
 * unreadable paths and oversized input. The error texts are compared closely, since they are what
 * a script writer sees.
 */
#include "app/ScriptParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempContent.h"

using namespace std::string_literals;

TEST(ScriptParserTest, ReadsCommandsWithTheirLineNumbers) {
    ScriptParser::Error error;
    auto commands = ScriptParser::Parse(
        "# comment\r\n\nstep 2\n  expect UI/Main text Taps  5 \ntype hello world\npointer down 1 2 3", error);
    ASSERT_TRUE(commands) << error.message;
    ASSERT_EQ(commands->size(), 4u);
    EXPECT_EQ((*commands)[0].line, 3);
    EXPECT_EQ((*commands)[0].args, std::vector<std::string>{"2"});
    EXPECT_EQ((*commands)[1].line, 4);
    // rest starts after the path and the field. The double space inside the value survives, while
    // the blank at the end of the line is dropped.
    EXPECT_EQ((*commands)[1].rest, "Taps  5");
    EXPECT_EQ((*commands)[2].rest, "hello world");
    EXPECT_EQ((*commands)[3].line, 6);
    // The verb after "pointer" counts as an argument too: down, 1, 2, 3.
    EXPECT_EQ((*commands)[3].args.size(), 4u);
}

TEST(ScriptParserTest, WaitHttpAndANicknameOfSeveralWords) {
    ScriptParser::Error error;
    auto commands = ScriptParser::Parse("wait http\nnickname Big Hero 6\n", error);
    ASSERT_TRUE(commands) << error.message;
    // The word takes the place of a number of seconds.
    EXPECT_EQ((*commands)[0].args, std::vector<std::string>{"http"});
    EXPECT_EQ((*commands)[1].rest, "Big Hero 6");
}

TEST(ScriptParserTest, AdCommandsTakeAnOutcomeOrABehaviourWithAnOptionalNetwork) {
    ScriptParser::Error error;
    auto commands = ScriptParser::Parse(
        "ad rewarded\nad closed\nad failed\nad close\nad fill 0.5\nad fill 0 admob\n"
        "ad loadfail on applovin\nad showfail off\nad earlyclose on admob\n",
        error);
    ASSERT_TRUE(commands) << error.message;
    EXPECT_EQ(commands->size(), 9u);
    // Covers a missing or unknown verb, extra words, a fill rate outside the range or not a
    // number, an unknown network and a switch other than on or off. They all get the same usage
    // text.
    for (const char* bad : {"ad", "ad watched", "ad rewarded now", "ad fill 2", "ad fill x",
                            "ad fill 1 unity", "ad loadfail yes", "ad earlyclose on admob extra"}) {
        EXPECT_FALSE(ScriptParser::Parse(bad, error)) << bad;
        EXPECT_NE(error.message.find("usage: ad rewarded|closed|failed"), std::string::npos) << bad;
    }
}

TEST(ScriptParserTest, ProfileCommandsSetGoldOrAddCardsToAFighter) {
    ScriptParser::Error error;
    auto commands =
        ScriptParser::Parse("profile gold 0\nprofile gold 5000\nprofile cards 2 30\nprofile keys 3\n", error);
    ASSERT_TRUE(commands) << error.message;
    EXPECT_EQ(commands->size(), 4u);
    // Zero gold is accepted above, but a fighter number of 0 is refused here, as are negative
    // amounts.
    for (const char* bad :
         {"profile", "profile gold", "profile gold -1", "profile gold x", "profile gold 1 2",
          "profile cards 2", "profile cards 0 5", "profile cards 2 -3", "profile keys", "profile keys -3"}) {
        EXPECT_FALSE(ScriptParser::Parse(bad, error)) << bad;
        EXPECT_NE(error.message.find("usage: profile gold N, profile keys N, or profile cards FIGHTER N"),
                  std::string::npos)
            << bad;
    }
}

TEST(ScriptParserTest, RefusesTheFirstBadLine) {
    // The fields are std::string because one row holds a NUL byte, at which a plain C string would
    // end.
    struct Case {
        std::string script;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"step 1\npresss A\nstep x\n", 2, "bad line 'presss A': unknown command 'presss'"},
        {"step -1", 1, "bad line 'step -1': usage: step N (N frames, N >= 0)"},
        {"wait 1e30", 1, "bad line 'wait 1e30': usage: wait SECONDS (0 to 86400), or wait http"},
        {"wait nan", 1, "bad line 'wait nan': usage: wait SECONDS (0 to 86400), or wait http"},
        {"wait http now", 1, "bad line 'wait http now': usage: wait SECONDS (0 to 86400), or wait http"},
        {"nickname", 1, "bad line 'nickname': usage: nickname NAME"},
        {"expect A text", 1,
         "bad line 'expect A text': usage: expect PATH FIELD VALUE (\"\" for empty), or expect match|profile "
         "FIELD VALUE"},
        {"match start 1", 1,
         "bad line 'match start 1': usage: match start STAGE STEP, or match kill N|rivals [KILLER]"},
        {"match start 0 1", 1,
         "bad line 'match start 0 1': usage: match start STAGE STEP, or match kill N|rivals [KILLER]"},
        {"match kill -1", 1,
         "bad line 'match kill -1': usage: match start STAGE STEP, or match kill N|rivals [KILLER]"},
        {"match kill 1 -2", 1,
         "bad line 'match kill 1 -2': usage: match start STAGE STEP, or match kill N|rivals [KILLER]"},
        {"dump matches", 1, "bad line 'dump matches': usage: dump ui|scene|match"},
        {"key NoSuchKey", 1, "bad line 'key NoSuchKey': unknown key 'NoSuchKey'"},
        {"pointer down 1", 1, "bad line 'pointer down 1': usage: pointer down|move|up X Y [ID]"},
        // A number is the whole word: nothing after a NUL byte hides behind it.
        {"step 5\0junk"s, 1, "bad line 'step 5\0junk': usage: step N (N frames, N >= 0)"s},
        {"quit now", 1, "bad line 'quit now': usage: quit"},
        {"store buy", 1,
         "bad line 'store buy': usage: store complete|cancel|fail, store background PRODUCT, store repeat"},
        {"store background", 1,
         "bad line 'store background': usage: store complete|cancel|fail, store background PRODUCT, store "
         "repeat"},
    };
    for (const Case& c : cases) {
        // A fresh Error for each row, so that a message left by the row before cannot satisfy the
        // checks.
        ScriptParser::Error error;
        EXPECT_FALSE(ScriptParser::Parse(c.script, error)) << c.script;
        EXPECT_EQ(error.line, c.line) << c.script;
        EXPECT_EQ(error.message, c.message) << c.script;
    }
}

TEST(ScriptParserTest, QuotesOnlyTheStartOfALongBadLine) {
    ScriptParser::Error error;
    // The long part is once the arguments of an unknown command, once the command word itself and
    // once the argument of a known command.
    for (std::string line :
         {"presss " + std::string(5000, 'x'), std::string(5000, 'x'), "key " + std::string(5000, 'x')}) {
        EXPECT_FALSE(ScriptParser::Parse(line, error));
        EXPECT_LT(error.message.size(), 300u);
        EXPECT_NE(error.message.find("..."), std::string::npos);
    }
    std::string line;
    // A cut never splits a character of several bytes: the limit falls inside the first 탭 here.
    line = "presss " + std::string(112, 'x');
    for (int i = 0; i < 20; ++i) line += "\xED\x83\xAD";  // 탭
    EXPECT_FALSE(ScriptParser::Parse(line, error));
    size_t quoted = error.message.find("...");
    // Has to stop the test here: with npos, the substr below would start past the end and throw.
    ASSERT_NE(quoted, std::string::npos);
    // An x right before the dots shows that the character on the limit was left out whole, with
    // none of its bytes kept.
    EXPECT_EQ(error.message.substr(quoted - 3, 3), "xxx");
}

TEST(ScriptParserTest, AFolderOrAnEndlessFileIsNotAScript) {
    TempContent dir;
    ScriptParser::Error error;
    EXPECT_FALSE(ScriptParser::ReadFile(dir.dir, error));
    EXPECT_EQ(error.message, "the script is a folder, not a file");
    EXPECT_FALSE(ScriptParser::ReadFile(dir.dir / "missing.txt", error));
    EXPECT_EQ(error.message, "cannot read the script");
    // This device never reaches an end, so the call returns only if reading stops at the size
    // limit by itself.
    EXPECT_FALSE(ScriptParser::ReadFile("/dev/zero", error));
    EXPECT_EQ(error.message, "the script is larger than 1 MiB; scripts are read whole before they run");

    // Exactly at the limit is still a script; one byte more is not.
    std::string text(ScriptParser::kMaxBytes, '\n');
    dir.Write("limit.txt", text);
    auto read = ScriptParser::ReadFile(dir.dir / "limit.txt", error);
    ASSERT_TRUE(read) << error.message;
    EXPECT_EQ(read->size(), ScriptParser::kMaxBytes);
    dir.Write("over.txt", text + "\n");
    EXPECT_FALSE(ScriptParser::ReadFile(dir.dir / "over.txt", error));
}

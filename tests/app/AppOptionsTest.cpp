/*
 * Runs whole command lines through ParseOptions and checks how it sorts the words: game options
 * fill the fields of AppOptions, and the other words stay in rest, in order, for a command. The
 * tests go through one helper, which builds an argv as main would get it and returns the result,
 * options and error together. They cover placement, the "--" separator, error texts and help.
 */
#include "app/AppOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {
struct Parsed {
    bool ok = false;
    AppOptions options;
    std::string error;
};

// ParseOptions takes char**, so the words are copied into writable strings. The pointers are taken
// after storage is complete; growing it later could move the strings and leave argv dangling.
Parsed Parse(std::initializer_list<const char*> words) {
    std::vector<std::string> storage = {"arena"};
    storage.insert(storage.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& w : storage) argv.push_back(w.data());
    Parsed p;
    p.ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
    return p;
}

using Words = std::vector<std::string>;
}  // namespace

TEST(AppOptionsTest, OptionsStandAnywhereOnTheLine) {
    struct Case {
        std::initializer_list<const char*> argv;
        Words rest;
    };
    // Covers both spellings, "--name value" and "--name=value". An option leaves together with its
    // value, so the last row keeps three of its seven words.
    const Case cases[] = {
        {{"--profile-dir", "D", "profile", "show"}, {"profile", "show"}},
        {{"profile", "show", "--profile-dir", "D"}, {"profile", "show"}},
        {{"profile", "--profile-dir=D", "show"}, {"profile", "show"}},
        {{"prefs", "get", "Key", "--profile-dir", "D", "--seed", "4"}, {"prefs", "get", "Key"}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.argv);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.rest, c.rest);
        EXPECT_EQ(p.options.profileDir, "D");
    }
    EXPECT_EQ(Parse({"prefs", "get", "Key", "--profile-dir", "D", "--seed", "4"}).options.seed, 4u);
}

TEST(AppOptionsTest, ACommandKeepsTheOptionsTheGameDoesNotKnow) {
    // "--int" is no game option, yet it passes through because the command words come before it.
    // Alone on the line, an unknown option is an error, as "--nonsense" shows below.
    Parsed p = Parse({"prefs", "set", "--int", "Gold", "5", "--profile-dir", "D"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.rest, (Words{"prefs", "set", "--int", "Gold", "5"}));
    EXPECT_EQ(p.options.profileDir, "D");
    // After "--" every word is the command's, even one that looks like a game option.
    p = Parse({"prefs", "set", "--", "Nick", "--headless"});
    ASSERT_TRUE(p.ok) << p.error;
    // The "--" itself is dropped from rest.
    EXPECT_EQ(p.options.rest, (Words{"prefs", "set", "Nick", "--headless"}));
    EXPECT_FALSE(p.options.headless);
}

TEST(AppOptionsTest, BadOptionsAreRefusedWithOneLine) {
    struct Case {
        std::initializer_list<const char*> argv;
        const char* error;
    };
    // The whole text is compared, so rewording a message in the parser means changing it here too.
    const Case cases[] = {
        {{"--nonsense"}, "arena: unknown option '--nonsense' (see arena --help)"},
        {{"--frames", "many"}, "arena: --frames needs a whole number of frames, got 'many'"},
        {{"profile", "show", "--profile-dir"}, "arena: --profile-dir needs a value"},
        {{"check-tables", "--seed", "-1"}, "arena: --seed needs a whole non-negative number, got '-1'"},
        {{"--script="}, "arena: --script needs a non-empty value"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.argv);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, c.error);
    }
}

TEST(AppOptionsTest, HelpAnywhereAsksForTheUsage) {
    EXPECT_TRUE(Parse({"--help"}).options.help);
    Parsed p = Parse({"prefs", "--help"});
    // Asking for help is a successful parse; the caller has to look at the flag.
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.options.help);
}

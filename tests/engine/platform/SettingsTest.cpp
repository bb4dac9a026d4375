/*
 * Checks how JSON settings text, an environment lookup and the typed getters combine. FromText
 * takes the lookup as a function, so the first test can feed it a map instead of the process
 * environment. The other tests cover the mapping from key to variable name and the error text for
 * unusable input.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/platform/Settings.h"

TEST(SettingsTest, FileValuesWithEnvironmentOverrides) {
    std::map<std::string, std::string> env = {{"ARENA_PROFILE_KEY", "from-env"}, {"ARENA_EMPTY_ONE", ""}};
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        // nullopt means "not set" and lets the file value stand; an empty string here would
        // override it.
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    std::string error;
    auto settings = engine::FileSettings::FromText(
        R"({"profileKey":"from-file","exportKey":"x","emptyOne":"y","rate":2.5,"count":3,"on":true})",
        "s.json", error, lookup);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->GetString("profileKey"), "from-env");
    EXPECT_EQ(settings->GetString("exportKey"), "x");
    EXPECT_EQ(settings->GetString("emptyOne"), "");  // set to empty in the environment still overrides
    EXPECT_FALSE(settings->GetString("missing"));
    EXPECT_EQ(settings->GetInt("count"), 3);
    // 2.5 is not a whole number, so GetInt yields nothing rather than 2.
    EXPECT_FALSE(settings->GetInt("rate"));
    EXPECT_EQ(settings->GetDouble("rate"), 2.5);
    EXPECT_EQ(settings->GetBool("on"), true);
    EXPECT_FALSE(settings->GetBool("exportKey"));
}

TEST(SettingsTest, EnvironmentNames) {
    EXPECT_EQ(engine::FileSettings::EnvironmentName("profileKey"), "ARENA_PROFILE_KEY");
    // A run of capitals stays one word: _URL, not _U_R_L.
    EXPECT_EQ(engine::FileSettings::EnvironmentName("leaderboardURL"), "ARENA_LEADERBOARD_URL");
    EXPECT_EQ(engine::FileSettings::EnvironmentName("ad.unit-id"), "ARENA_AD_UNIT_ID");
}

TEST(SettingsTest, BrokenFilesAreErrorsNamingTheFile) {
    // The brackets balance, so only the depth of 100000 arrays makes this text unacceptable.
    std::string deep = "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    for (const std::string& text : {std::string("{\"a\":"), std::string("[1,2]"), std::string("\"key\""),
                                    std::string("{\"rate\": 1e400}"), deep}) {
        std::string error;
        EXPECT_FALSE(engine::FileSettings::FromText(text, "config/settings.json", error))
            << text.substr(0, 40);
        EXPECT_NE(error.find("config/settings.json"), std::string::npos) << error;
    }
}

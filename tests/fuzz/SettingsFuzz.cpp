// settings.json text of any kind: it is one JSON object or a clear error, and every read of a
// setting, typed or not, answers without crashing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Json.h"
#include "engine/platform/Settings.h"
#include "game/profile/ProfileKeys.h"

namespace {
// The names the game reads, and a few that are not there.
const char* const kNames[] = {
    "profileKey", "exportKey", "bannerListUrl", "termsUrl", "privacyUrl", "leaderboardUrl",
    "gameCode",   "",          "ARENA",         "x-y"};

void ReadAll(const engine::FileSettings& settings, const std::string& name) {
    auto text = settings.GetString(name);
    auto i = settings.GetInt(name);
    auto d = settings.GetDouble(name);
    auto b = settings.GetBool(name);
    // Typed reads are readings of the text form.
    if ((i || d || b) && !text) std::abort();
    std::string env = engine::FileSettings::EnvironmentName(name);
    if (env.rfind("ARENA_", 0) != 0) std::abort();
    for (char c : env)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto none = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
    auto settings = engine::FileSettings::FromText(text, "config/settings.json", error, none);
    if (!settings) {
        if (error.rfind("config/settings.json: ", 0) != 0) std::abort();
        return 0;
    }
    for (const char* name : kNames) ReadAll(*settings, name);
    engine::Json j = engine::Json::parse(text, nullptr, false);
    if (!text.empty() && (j.is_discarded() || !j.is_object())) std::abort();
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) ReadAll(*settings, it.key());
    std::string keysError;
    auto keys = ProfileKeys::FromSettings(*settings, keysError);
    if (!keys && keysError.empty()) std::abort();
    if (keys && (keys->profileKey.size() != 32 || keys->exportKey.size() != 32)) std::abort();

    // The environment wins over the file for every name.
    auto everything = [](const std::string&) -> std::optional<std::string> { return std::string("env"); };
    auto overridden = engine::FileSettings::FromText(text, "config/settings.json", error, everything);
    if (!overridden || overridden->GetString("profileKey") != "env") std::abort();
    return 0;
}

#pragma once
#include <optional>
#include <string>

namespace engine {
class ISettings;
}

// The two profile keys: "profileKey" encrypts the stored profile, "exportKey" the exported
// profile text. Both are settings (content/config/settings.json, or the environment variables
// ARENA_PROFILE_KEY and ARENA_EXPORT_KEY); nothing is built in.
struct ProfileKeys {
    std::string profileKey;
    std::string exportKey;

    // Both keys from SETTINGS; none with ERROR filled when one is missing or is not exactly 32
    // ASCII characters.
    static std::optional<ProfileKeys> FromSettings(const engine::ISettings& settings, std::string& error);
    // The same on the process's settings.
    static std::optional<ProfileKeys> Current(std::string& error);
};

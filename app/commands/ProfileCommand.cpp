// arena profile show: prints the saved profile ("GameData") of the user data folder as JSON,
// decrypted with the configured profile key, then the settings record ("EtcUserInfo").
#include <cstdio>
#include <filesystem>

#include "../Commands.h"
#include "engine/platform/Prefs.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/UserDataManager.h"

namespace {
int RunProfile(const AppOptions&, const std::vector<std::string>& args) {
    if (args.size() != 1 || args[0] != "show") {
        std::fprintf(stderr, "usage: arena profile show\n");
        return 2;
    }
    std::string error;
    auto keys = ProfileKeys::Current(error);
    if (!keys) {
        std::fprintf(stderr, "arena profile: %s\n", error.c_str());
        return 2;
    }
    std::filesystem::path path = engine::Prefs::DefaultPath();
    if (!std::filesystem::exists(path)) {
        std::fprintf(stderr, "arena profile: no preferences at %s\n", path.c_str());
        return 1;
    }
    auto prefs = engine::SqlitePrefs::Open(path, error);
    if (!prefs) {
        std::fprintf(stderr, "arena profile: %s\n", error.c_str());
        return 1;
    }
    std::string stored = prefs->GetString(UserDataManager::kGameDataKey);
    if (stored.empty()) {
        std::fprintf(stderr, "arena profile: no saved profile in %s\n", path.c_str());
        return 1;
    }
    auto json = AES256Cipher::AES_decrypt(stored, keys->profileKey);
    if (!json) {
        std::fprintf(stderr,
                     "arena profile: the saved profile does not decrypt with the configured profile key\n");
        return 1;
    }
    std::printf("%s\n", json->c_str());
    std::string etc = prefs->GetString(UserDataManager::kEtcInfoKey);
    if (!etc.empty()) std::printf("%s\n", etc.c_str());
    return 0;
}

const CommandRegistration reg("profile", "profile show: print the saved profile as JSON", RunProfile);
}  // namespace

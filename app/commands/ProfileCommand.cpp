// arena profile show | export FILE | import FILE: the saved profile of the user data folder
// (--profile-dir). show prints "GameData" as JSON, decrypted with the configured profile key,
// then the settings record ("EtcUserInfo"). export writes the profile encrypted with the export
// key to FILE; import replaces the profile with the one in FILE. An import that cannot be read
// or decoded changes nothing and exits 2 with one line saying why.
#include <cstdio>
#include <filesystem>

#include "../Commands.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileJson.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileTransfer.h"
#include "game/profile/UserDataManager.h"

namespace {
int Usage() {
    std::fprintf(stderr, "usage: arena profile show | export FILE | import FILE\n");
    return 2;
}

// The stored profile as JSON, or none with the exit code and its line already printed.
std::optional<std::string> StoredProfile(const ProfileKeys& keys, int& exitCode) {
    exitCode = 1;
    std::filesystem::path path = engine::Prefs::DefaultPath();
    if (!std::filesystem::exists(path)) {
        std::fprintf(stderr, "arena profile: no preferences at %s\n", path.c_str());
        return std::nullopt;
    }
    std::string error;
    auto prefs = engine::SqlitePrefs::Open(path, error);
    if (!prefs) {
        std::fprintf(stderr, "arena profile: %s\n", error.c_str());
        return std::nullopt;
    }
    std::string stored = prefs->GetString(UserDataManager::kGameDataKey);
    if (stored.empty()) {
        std::fprintf(stderr, "arena profile: no saved profile in %s\n", path.c_str());
        return std::nullopt;
    }
    auto json = AES256Cipher::AES_decrypt(stored, keys.profileKey);
    if (!json) {
        std::fprintf(stderr,
                     "arena profile: the saved profile does not decrypt with the configured profile key\n");
        return std::nullopt;
    }
    if (const std::string etc = prefs->GetString(UserDataManager::kEtcInfoKey); !etc.empty())
        *json += "\n" + etc;
    return json;
}

int Show(const ProfileKeys& keys) {
    int exitCode = 0;
    auto json = StoredProfile(keys, exitCode);
    if (!json) return exitCode;
    std::printf("%s\n", json->c_str());
    return 0;
}

int Export(const ProfileKeys& keys, const std::filesystem::path& file) {
    // Only a profile that reads back is exported: the manager would start a new one otherwise.
    int exitCode = 0;
    if (!StoredProfile(keys, exitCode)) return exitCode;
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    ProfileTransfer::Outcome done = ProfileTransfer::ExportToFile(*profile, file);
    profile->FlushSaves();
    std::fprintf(done.ok ? stdout : stderr, "%s%s\n", done.ok ? "" : "arena profile: ", done.message.c_str());
    return done.ok ? 0 : 1;
}

int Import(const ProfileKeys& keys, const std::filesystem::path& file) {
    // Everything is checked before the store is opened, so a bad file leaves it as it was.
    std::string text, why;
    if (!ProfileTransfer::ReadExportFile(file, text, why)) {
        std::fprintf(stderr, "arena profile: %s\n", why.c_str());
        return 2;
    }
    auto plain = AES256Cipher::AES_decrypt(text, keys.exportKey);
    if (!plain || !ProfileJson::ReadUserData(*plain)) {
        std::fprintf(
            stderr, "arena profile: %s: %s\n", file.c_str(),
            plain ? "it decrypts but holds no profile record"
                  : "it does not decrypt with the configured export key: damaged, not a profile export, "
                    "or exported with another key");
        return 2;
    }
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    ProfileTransfer::Outcome done = ProfileTransfer::ImportFromFile(*profile, file);
    if (done.ok && !profile->FlushSaves()) {
        std::fprintf(stderr, "arena profile: the preferences store did not take the imported profile\n");
        return 1;
    }
    std::fprintf(done.ok ? stdout : stderr, "%s%s\n", done.ok ? "" : "arena profile: ", done.message.c_str());
    return done.ok ? 0 : 2;
}

int RunProfile(const AppOptions&, const std::vector<std::string>& args) {
    const bool show = args.size() == 1 && args[0] == "show";
    const bool transfer = args.size() == 2 && (args[0] == "export" || args[0] == "import");
    if (!show && !transfer) return Usage();
    std::string error;
    auto keys = ProfileKeys::Current(error);
    if (!keys) {
        std::fprintf(stderr, "arena profile: %s\n", error.c_str());
        return 2;
    }
    if (show) return Show(*keys);
    return args[0] == "export" ? Export(*keys, args[1]) : Import(*keys, args[1]);
}

const CommandRegistration reg(
    "profile", "profile show | export FILE | import FILE: print, export or import the saved profile",
    RunProfile);
}  // namespace

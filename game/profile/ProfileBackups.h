#pragma once
#include <string>
#include <vector>

#include "engine/platform/Prefs.h"

class ProfileWriter;

// The stored records kept aside because they could not be read: "GameData.damaged", then
// "GameData.damaged.2", "GameData.damaged.3", ... (the same for "EtcUserInfo"). A backup is never
// replaced: each new one takes the next free number, unless a backup already holds the same value.
class ProfileBackups {
public:
    static constexpr const char* kSuffix = ".damaged";

    // The key under which VALUE of KEY is to be kept. Writes still waiting in WRITER count as
    // stored, and a backup that cannot be read counts as taken.
    static std::string KeyFor(const engine::IPrefs& prefs, const ProfileWriter& writer,
                              const std::string& key, const engine::IPrefs::Value& value);
    // The backups of KEY in the store, newest (highest number) first.
    static std::vector<std::string> NewestFirst(const engine::IPrefs& prefs, const std::string& key);
    // 1 for "KEY.damaged", N for "KEY.damaged.N", 0 when NAME is not a backup of KEY.
    static int Number(const std::string& key, const std::string& name);
};

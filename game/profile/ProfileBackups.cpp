/*
 * KeyFor counts up from 1 until a backup key is free or already holds the value, while NewestFirst
 * passes the store's key names through Number and sorts by the result. BackupKey and Number must
 * stay inverses of each other, or a backup that was made would not be found again.
 */
#include "game/profile/ProfileBackups.h"

#include <algorithm>

#include "game/profile/ProfileWriter.h"

namespace {
std::string BackupKey(const std::string& key, int n) {
    return key + ProfileBackups::kSuffix + (n == 1 ? std::string() : "." + std::to_string(n));
}
}  // namespace

std::string ProfileBackups::KeyFor(const engine::IPrefs& prefs, const ProfileWriter& writer,
                                   const std::string& key, const engine::IPrefs::Value& value) {
    using Status = engine::IPrefs::ReadResult::Status;
    for (int n = 1;; ++n) {
        std::string backup = BackupKey(key, n);
        // A waiting write is looked at before the store because it will replace what the store
        // holds under that key.
        if (const engine::IPrefs::Value* waiting = writer.Unsaved(backup)) {
            if (*waiting == value) return backup;
            continue;
        }
        engine::IPrefs::ReadResult read = prefs.Read(backup);
        if (read.status == Status::Missing) return backup;
        if (read.status == Status::Found && read.value == value) return backup;
    }
}

std::vector<std::string> ProfileBackups::NewestFirst(const engine::IPrefs& prefs, const std::string& key) {
    std::vector<std::pair<int, std::string>> found;
    for (std::string& name : prefs.Keys())
        if (int n = Number(key, name)) found.emplace_back(n, std::move(name));
    // Compared as numbers, since as text "10" would sort below "2".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    for (auto& [n, name] : found) out.push_back(std::move(name));
    return out;
}

int ProfileBackups::Number(const std::string& key, const std::string& name) {
    std::string base = key + kSuffix;
    if (name.compare(0, base.size(), base) != 0) return 0;
    if (name.size() == base.size()) return 1;
    // The limit of 10 covers the dot and nine digits, so the largest number, 999999999, still fits
    // an int.
    if (name[base.size()] != '.' || name.size() == base.size() + 1 || name.size() > base.size() + 10)
        return 0;
    int n = 0;
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + (name[i] - '0');
    }
    // "KEY.damaged.1" and "KEY.damaged.02" are never made, so they are not backups.
    return n >= 2 && name[base.size() + 1] != '0' ? n : 0;
}

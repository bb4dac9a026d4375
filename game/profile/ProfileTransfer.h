#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

class UserDataManager;

// Moving a profile to another machine: the exported text is the profile record encrypted with
// the export key (UserDataManager::GetUserInfoSaveData), one line in a text file. The settings
// popup's save and load buttons call ExportToFile and ImportFromFile with DefaultFile();
// `arena profile export FILE` and `arena profile import FILE` call them with the player's file.
namespace ProfileTransfer {

// The largest file an import reads; an export is a few kilobytes.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

struct Outcome {
    bool ok = false;
    std::string message;  // one line for the player or the tool: what was done, or why not
};

// The export file in the user's data folder ("profile-export.txt").
std::filesystem::path DefaultFile();
// Writes the profile's export text to FILE (through a temporary file, so an earlier export is
// never left half written).
Outcome ExportToFile(const UserDataManager& profile, const std::filesystem::path& file);
// Replaces the profile with the one exported to FILE and saves it; a file that cannot be read or
// decoded changes nothing.
Outcome ImportFromFile(UserDataManager& profile, const std::filesystem::path& file);
// The export text in FILE with the white space around it removed; false with WHY when the file
// cannot be read, is not a regular file, is empty or is larger than kMaxFileBytes.
bool ReadExportFile(const std::filesystem::path& file, std::string& text, std::string& why);

}  // namespace ProfileTransfer

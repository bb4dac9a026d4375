/*
 * Carries the profile's encrypted text between UserDataManager and a file. Export checks the keys
 * and the text before it touches the disk, then writes a temporary file and renames it over the
 * target. Import reads and trims the text first and hands it to the profile only when that worked.
 */
#include "game/profile/ProfileTransfer.h"

#include <fstream>
#include <sstream>

#include "engine/core/Content.h"
#include "game/profile/UserDataManager.h"

namespace ProfileTransfer {
namespace fs = std::filesystem;

fs::path DefaultFile() {
    return engine::Content::UserDataDir() / "profile-export.txt";
}

Outcome ExportToFile(const UserDataManager& profile, const fs::path& file) {
    if (!profile.KeysReady()) return {false, "the profile cannot be exported: " + profile.KeysError()};
    const std::string text = profile.GetUserInfoSaveData();
    if (text.empty()) return {false, "the profile could not be encrypted for export"};
    // Appending to the full name keeps the temporary file in the target's folder, so the rename
    // stays within one file system.
    fs::path temporary = file;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        // Closing flushes the buffer, so a full disk may show only now; the stream is tested after
        // it for that reason.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(temporary, ec);
            return {false, "cannot write " + file.string()};
        }
    }
    std::error_code ec;
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return {false, "cannot write " + file.string() + " (" + ec.message() + ")"};
    }
    return {true, "profile exported to " + file.string()};
}

bool ReadExportFile(const fs::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        why = "no file " + file.string();
        return false;
    }
    if (!fs::is_regular_file(file, ec)) {
        why = file.string() + " is not a file";
        return false;
    }
    // The size is checked before any content is loaded. A file of exactly 1048576 bytes still
    // passes.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        why = file.string() + (ec ? " cannot be read" : " is larger than 1 MiB: not a profile export");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream body;
    // An empty file sets the fail bit on BODY, not on IN, so it gets past the next test and is
    // reported as empty further down.
    body << in.rdbuf();
    if (!in) {
        why = file.string() + " cannot be read";
        return false;
    }
    text = body.str();
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        why = file.string() + " is empty";
        return false;
    }
    // For "  abc\n" the first index is 2 and the last 4, so 3 characters remain. This also removes
    // the newline that the export adds.
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    return true;
}

Outcome ImportFromFile(UserDataManager& profile, const fs::path& file) {
    std::string text, why;
    if (!ReadExportFile(file, text, why)) return {false, why};
    if (!profile.SetUserInfoSaveData(text, &why)) return {false, file.string() + ": " + why};
    return {true, "profile imported from " + file.string() + " (" + profile.GetNickName() + ")"};
}

}  // namespace ProfileTransfer

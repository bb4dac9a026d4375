#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The app's read-only data folder (content/) and the user's data folder.
class Content {
public:
    static void SetRoot(const std::filesystem::path& dir);
    static const std::filesystem::path& Root();
    static std::filesystem::path Path(const std::string& relative) { return Root() / relative; }
    // Reads a whole file under the content folder; none when missing or unreadable.
    static std::optional<std::string> ReadText(const std::string& relative);

    // The user's data folder: the override when set, else $XDG_DATA_HOME/arena or
    // ~/.local/share/arena. Created on first use.
    static void SetUserDataDir(const std::filesystem::path& dir);
    static std::filesystem::path UserDataDir();
};

std::optional<std::string> ReadFile(const std::filesystem::path& path);

}  // namespace engine

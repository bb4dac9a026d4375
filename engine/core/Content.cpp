/*
 * Resolves the content folder and the user's data folder and reads whole files. Both folders sit
 * in function-local statics that the setters overwrite, and ReadText joins its name to the current
 * root before passing it to ReadFile.
 */
#include "engine/core/Content.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace {
std::filesystem::path& RootPath() {
    static std::filesystem::path root = [] {
        // Evaluated once, on the first call, so a later change to ARENA_CONTENT goes unnoticed;
        // SetRoot still replaces the result.
        if (const char* env = std::getenv("ARENA_CONTENT")) return std::filesystem::path(env);
        return std::filesystem::path("content");
    }();
    return root;
}
std::filesystem::path& UserDir() {
    static std::filesystem::path dir;
    return dir;
}
}  // namespace

void Content::SetRoot(const std::filesystem::path& dir) {
    RootPath() = dir;
}
const std::filesystem::path& Content::Root() {
    return RootPath();
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> Content::ReadText(const std::string& relative) {
    return ReadFile(Path(relative));
}

void Content::SetUserDataDir(const std::filesystem::path& dir) {
    UserDir() = dir;
}

std::filesystem::path Content::UserDataDir() {
    std::filesystem::path dir = UserDir();
    if (dir.empty()) {
        // A variable that is set but empty counts as unset and falls through to the next choice.
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            dir = std::filesystem::path(xdg) / "arena";
        else if (const char* home = std::getenv("HOME"); home && *home)
            dir = std::filesystem::path(home) / ".local" / "share" / "arena";
        else
            dir = std::filesystem::current_path() / ".arena";
    }
    std::error_code ec;
    // The error-code form does not throw, so the path is returned even when the folder could not
    // be created.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace engine

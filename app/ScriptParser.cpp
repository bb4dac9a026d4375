#include "ScriptParser.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/KeyCode.h"

namespace {
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

// The text after the first N words of S.
std::string After(const std::string& s, int n) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = s.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        pos = s.find_first_of(" \t", pos);
        if (pos == std::string::npos) return "";
    }
    return Trim(std::string_view(s).substr(pos));
}

// Bad lines and words are quoted in messages; a long one only by its start, cut at a character
// boundary, so the message stays one short line.
std::string Quote(const std::string& text) {
    constexpr size_t kShown = 120;
    if (text.size() <= kShown) return text;
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}
}  // namespace

std::optional<double> ScriptParser::Number(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> ScriptParser::Integer(const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || end != s.c_str() + s.size() || v < -1000000000L || v > 1000000000L) return std::nullopt;
    return static_cast<int>(v);
}

std::string ScriptParser::Check(const ScriptCommand& c) {
    const auto& a = c.args;
    auto count = [&](size_t lo, size_t hi) { return a.size() >= lo && a.size() <= hi; };
    if (c.name == "step") {
        if (!count(1, 1) || !Integer(a[0]) || *Integer(a[0]) < 0) return "usage: step N (N frames, N >= 0)";
    } else if (c.name == "wait") {
        // A day of game time at most: the frame count must fit an int.
        if (!count(1, 1) || !Number(a[0]) || *Number(a[0]) < 0 || *Number(a[0]) > 86400)
            return "usage: wait SECONDS (0 to 86400)";
    } else if (c.name == "press") {
        if (!count(1, 1)) return "usage: press PATH";
    } else if (c.name == "pointer") {
        auto coordinate = [](const std::string& v) { return Number(v) && std::abs(*Number(v)) <= 1e6; };
        if (!count(3, 4) || (a[0] != "down" && a[0] != "move" && a[0] != "up") || !coordinate(a[1]) ||
            !coordinate(a[2]) || (a.size() == 4 && !Integer(a[3])))
            return "usage: pointer down|move|up X Y [ID]";
    } else if (c.name == "key") {
        if (!count(1, 2) || (a.size() == 2 && a[1] != "down" && a[1] != "up"))
            return "usage: key NAME [down|up]";
        if (engine::KeyCodeFromName(a[0]) == engine::KeyCode::None)
            return "unknown key '" + Quote(a[0]) + "'";
    } else if (c.name == "type") {
        if (c.rest.empty()) return "usage: type TEXT";
    } else if (c.name == "expect") {
        if (a.size() < 2 || c.rest.empty()) return "usage: expect PATH FIELD VALUE (\"\" for empty)";
    } else if (c.name == "dump") {
        if (!count(1, 1) || (a[0] != "ui" && a[0] != "scene")) return "usage: dump ui|scene";
    } else if (c.name == "prefs") {
        if (!count(2, 2) || a[0] != "get") return "usage: prefs get KEY";
    } else if (c.name == "screenshot") {
        if (!count(1, 1)) return "usage: screenshot FILE";
    } else if (c.name == "dialog") {
        if (!count(1, 1) || (a[0] != "yes" && a[0] != "no")) return "usage: dialog yes|no";
    } else if (c.name == "quit") {
        if (!a.empty()) return "usage: quit";
    } else {
        return "unknown command '" + Quote(c.name) + "'";
    }
    return "";
}

std::optional<std::vector<ScriptCommand>> ScriptParser::Parse(std::string_view text, Error& error) {
    std::vector<ScriptCommand> commands;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand c;
        c.line = number;
        std::istringstream words(line);
        words >> c.name;
        for (std::string w; words >> w;) c.args.push_back(w);
        if (c.name == "type") c.rest = After(line, 1);
        if (c.name == "expect") c.rest = After(line, 3);
        if (std::string why = Check(c); !why.empty()) {
            error = {number, "bad line '" + Quote(line) + "': " + why};
            return std::nullopt;
        }
        commands.push_back(std::move(c));
    }
    return commands;
}

std::optional<std::string> ScriptParser::ReadFile(const std::filesystem::path& path, Error& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = {0, "the script is a folder, not a file"};
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = {0, "cannot read the script"};
        return std::nullopt;
    }
    // One byte past the limit tells a script of exactly kMaxBytes from a larger one (or an
    // endless device) without reading further.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        error = {0, "cannot read the script"};
        return std::nullopt;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
        error = {0, "the script is larger than 1 MiB; scripts are read whole before they run"};
        return std::nullopt;
    }
    return text;
}

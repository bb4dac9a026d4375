#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The commands a script may use; the parser's command table gives each its name and checks.
enum class ScriptVerb {
    step,
    wait,
    press,
    pointer,
    key,
    type,
    expect,
    dump,
    prefs,
    screenshot,
    dialog,
    match,
    ad,
    profile,
    nickname,
    store,
    popup,
    quit
};

// One checked line of an automation script.
struct ScriptCommand {
    int line = 0;  // 1-based line of the script
    ScriptVerb verb = ScriptVerb::step;
    std::string name;
    std::vector<std::string> args;  // whitespace-separated words after the name
    std::string rest;               // the text after the name (type), or after PATH FIELD (expect)
};

// Reads and checks automation scripts without running them: every line is checked before the
// first one runs, so a typo at the end never wastes a long run.
class ScriptParser {
public:
    // Scripts are read whole before they run; anything larger is not a script.
    static constexpr size_t kMaxBytes = size_t{1} << 20;

    struct Error {
        int line = 0;         // 0 when the fault is the whole script
        std::string message;  // "bad line 'presss X': unknown command 'presss'"
    };

    // The commands of TEXT, blank lines and # comments skipped; none with ERROR at the first bad line.
    static std::optional<std::vector<ScriptCommand>> Parse(std::string_view text, Error& error);

    // The whole text of the script at PATH, at most kMaxBytes; none with ERROR for a folder, a
    // file that cannot be read or one that is too large. Pipes and devices are read up to the limit.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path, Error& error);

    // The shape check of one command; empty when it is well formed.
    static std::string Check(const ScriptCommand& command);

    // Number forms the commands accept: the whole word, finite, no trailing text.
    static std::optional<double> Number(const std::string& word);
    static std::optional<int> Integer(const std::string& word);
};

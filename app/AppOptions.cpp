/*
 * Turns the command line into an AppOptions in one pass from left to right. A word that starts
 * with "--" is split at "=" into name and value, matched against the known options and checked for
 * range before it is stored; other words collect in `rest`. Whether `rest` is still empty decides
 * how an unknown option is treated, so the order of the words matters. The first bad option stops
 * the pass with one line in `error`, and the options read before it stay set.
 */
#include "AppOptions.h"

#include <charconv>

#include "engine/core/WallClock.h"

namespace {
// Succeeds only when the number takes up the whole text: "12" passes, while "12x", "+5", an empty
// text and a number too large for long long all fail. `out` may already be written on a failure
// ("12x" leaves 12), so use it only after true.
bool ParseInt(const std::string& text, long long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}
}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& o, std::string& error) {
    // The game's options may stand anywhere on the line, before or after a tool command. After
    // the command, an option the game does not know is the command's own (prefs set --int); after
    // "--" every word is the command's, so a value may begin with dashes.
    bool onlyWords = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyWords || arg.rfind("--", 0) != 0) {
            o.rest.push_back(arg);
            continue;
        }
        // The first "--" is a switch and is dropped; a later one is an ordinary word and goes to
        // `rest`.
        if (arg == "--") {
            onlyWords = true;
            continue;
        }
        std::string name = arg, value;
        bool hasValue = false;
        // Only the first "=" splits, so "--scene=a=b" gives the name --scene and the value "a=b".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            hasValue = true;
        }
        // Takes the value after "=" or else the next word, moving `i` past it so that the loop
        // does not read it again. The next word is taken even if it begins with a dash: "--seed
        // -5" reads -5 and then fails the range check.
        auto needValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= argc) {
                error = "arena: " + name + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        long long n = 0;
        // A flag written with a value, such as --headless=1, matches no flag branch and ends up in
        // the last two branches.
        if (name == "--headless" && !hasValue) {
            o.headless = true;
        } else if (name == "--fullscreen" && !hasValue) {
            o.fullscreen = true;
        } else if (name == "--frames") {
            if (!needValue()) return false;
            if (!ParseInt(value, n) || n < 0 || n > 100000000) {
                error = "arena: --frames needs a whole number of frames, got '" + value + "'";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else if (name == "--seed") {
            if (!needValue()) return false;
            if (!ParseInt(value, n) || n < 0) {
                error = "arena: --seed needs a whole non-negative number, got '" + value + "'";
                return false;
            }
            o.seed = static_cast<uint64_t>(n);
        } else if (name == "--clock") {
            if (!needValue()) return false;
            // Parsed here only to reject a bad time early; the text itself is stored.
            if (!engine::WallClock::Parse(value)) {
                error = "arena: --clock needs a local time like 2026-12-22T10:00:00, got '" + value + "'";
                return false;
            }
            o.clock = value;
        } else if (name == "--width" || name == "--height") {
            if (!needValue()) return false;
            if (!ParseInt(value, n) || n < 160 || n > 16384) {
                error = "arena: " + name + " needs a size in pixels, got '" + value + "'";
                return false;
            }
            (name == "--width" ? o.width : o.height) = static_cast<int>(n);
        } else if (name == "--profile-dir" || name == "--content" || name == "--log" || name == "--scene" ||
                   name == "--screenshot" || name == "--script") {
            if (!needValue()) return false;
            if (value.empty()) {
                error = "arena: " + name + " needs a non-empty value";
                return false;
            }
            if (name == "--profile-dir")
                o.profileDir = value;
            else if (name == "--content")
                o.contentDir = value;
            else if (name == "--log")
                o.logFile = value;
            else if (name == "--scene")
                o.scene = value;
            else if (name == "--screenshot")
                o.screenshot = value;
            else
                o.script = value;
        } else if (name == "--dialog-answer") {
            if (!needValue()) return false;
            if (value != "yes" && value != "no") {
                error = "arena: --dialog-answer needs yes or no, got '" + value + "'";
                return false;
            }
            // "no" stores a present false, which differs from the option not being given.
            o.dialogAnswer = value == "yes";
        } else if (name == "--autoplay") {
            // The template is optional: the next word is it unless that word is another option.
            if (!hasValue && i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) value = argv[++i];
            // Set even when the value is empty, which tells "--autoplay" apart from no autoplay.
            // Because the next word is taken, a tool command cannot follow directly: "--autoplay
            // prefs list" makes prefs the template.
            o.autoplay = value;
        } else if (name == "--help" && !hasValue) {
            o.help = true;
        } else if (!o.rest.empty()) {
            o.rest.push_back(arg);
        } else {
            error = "arena: unknown option '" + arg + "' (see arena --help)";
            return false;
        }
    }
    return true;
}

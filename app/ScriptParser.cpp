/*
 * Turns the text of a script into a list of checked commands, or into one error that names the
 * line. ReadFile loads the bytes, Parse cuts them into lines and words, and a table gives each
 * command name its enum value, the place where its free text starts and a function that checks its
 * shape. A command joins the list after its check has passed, so a caller that gets a list back
 * need not test word counts or number ranges again. The checks see one command at a time and keep
 * no state between lines.
 */
#include "ScriptParser.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/KeyCode.h"

namespace {
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // Blank text ends here: with a at npos the substr below would throw.
    if (a == std::string_view::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    // b is the index of the last kept character, hence the + 1: for "  ab " a is 2, b is 3 and the
    // length 2.
    return std::string(s.substr(a, b - a + 1));
}

// The text after the first N words of S.
std::string After(const std::string& s, int n) {
    // Each turn skips blanks and then one word, which leaves pos at the blank behind that word.
    // For "expect hud text  Two  words" and n = 3 the result is "Two  words", with the inner
    // double blank that a split into words would lose.
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        pos = s.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return "";
        pos = s.find_first_of(" \t", pos);
        // The line ends with this word, so no text can follow it.
        if (pos == std::string::npos) return "";
    }
    return Trim(std::string_view(s).substr(pos));
}

// Bad lines and words are quoted in messages; a long one only by its start, cut at a character
// boundary, so the message stays one short line.
std::string Quote(const std::string& text) {
    constexpr size_t kShown = 120;
    if (text.size() <= kShown) return text;
    // UTF-8 continuation bytes have the top bits 10. If byte 120 is one, the cut moves back to the
    // lead byte: a character on bytes 119 to 121 is dropped whole and 119 bytes remain.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}
}  // namespace

// strtod stops at the first character it cannot use, so "1.5x" leaves end short of the end and is
// refused. An empty word needs its own test because end then equals both start and end. "inf",
// "nan" and an overflowing "1e999" do parse, and isfinite turns them away.
std::optional<double> ScriptParser::Number(const std::string& s) {
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Base 10 is fixed: "010" is ten, while "0x10" and "1.0" stop early and are refused.
std::optional<int> ScriptParser::Integer(const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // strtol answers an overflow with the largest or smallest long, which lies outside this range
    // too, so errno need not be read. The range also makes the cast to int lossless.
    if (s.empty() || end != s.c_str() + s.size() || v < -1000000000L || v > 1000000000L) return std::nullopt;
    return static_cast<int>(v);
}

namespace {
using Check = std::string (*)(const ScriptCommand&);

// Both bounds are inclusive. The checks call it ahead of args[i] in the same condition, so that
// short-circuiting keeps them from indexing words that are not there.
bool Count(const ScriptCommand& c, size_t lo, size_t hi) {
    return c.args.size() >= lo && c.args.size() <= hi;
}

// One entry per command: its name, the words after which the free text ("rest") starts (0 for
// none), and the shape check that returns why a line is malformed.
struct VerbSpec {
    const char* name;
    ScriptVerb verb;
    // The command name counts as a word: 1 starts the text right after the name, 3 after the name
    // and two arguments.
    int restAfter;
    Check check;
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Check. An empty string means the command is well formed; other text is the reason it is refused.
const VerbSpec kVerbs[] = {
    {"step", ScriptVerb::step, 0,
     [](const ScriptCommand& c) -> std::string {
         auto n = Count(c, 1, 1) ? ScriptParser::Integer(c.args[0]) : std::nullopt;
         return n && *n >= 0 ? "" : "usage: step N (N frames, N >= 0)";
     }},
    {"wait", ScriptVerb::wait, 0,
     [](const ScriptCommand& c) -> std::string {
         // Tested ahead of the number, which "http" would fail.
         if (Count(c, 1, 1) && c.args[0] == "http") return "";
         // A day of game time at most: the frame count must fit an int.
         auto s = Count(c, 1, 1) ? ScriptParser::Number(c.args[0]) : std::nullopt;
         return s && *s >= 0 && *s <= 86400 ? "" : "usage: wait SECONDS (0 to 86400), or wait http";
     }},
    {"press", ScriptVerb::press, 0,
     [](const ScriptCommand& c) -> std::string { return Count(c, 1, 1) ? "" : "usage: press PATH"; }},
    {"pointer", ScriptVerb::pointer, 0,
     [](const ScriptCommand& c) -> std::string {
         const auto& a = c.args;
         auto coordinate = [](const std::string& v) {
             auto n = ScriptParser::Number(v);
             // Negative positions pass, down to minus one million.
             return n && std::abs(*n) <= 1e6;
         };
         // Count comes first and guards a[0] to a[2]; the fourth word may be absent, but if
         // present it must be a whole number.
         bool ok = Count(c, 3, 4) && (a[0] == "down" || a[0] == "move" || a[0] == "up") && coordinate(a[1]) &&
                   coordinate(a[2]) && (a.size() != 4 || ScriptParser::Integer(a[3]));
         return ok ? "" : "usage: pointer down|move|up X Y [ID]";
     }},
    {"key", ScriptVerb::key, 0,
     [](const ScriptCommand& c) -> std::string {
         const auto& a = c.args;
         if (!Count(c, 1, 2) || (a.size() == 2 && a[1] != "down" && a[1] != "up"))
             return "usage: key NAME [down|up]";
         // Looking the name up now stops a misspelt key while the script is being read, before a
         // command has run.
         if (engine::KeyCodeFromName(a[0]) == engine::KeyCode::None)
             return "unknown key '" + Quote(a[0]) + "'";
         return "";
     }},
    {"type", ScriptVerb::type, 1,
     [](const ScriptCommand& c) -> std::string { return c.rest.empty() ? "usage: type TEXT" : ""; }},
    {"expect", ScriptVerb::expect, 3,
     [](const ScriptCommand& c) -> std::string {
         // The value is taken from rest, which starts after three words. "expect hud text" has two
         // arguments but an empty rest and is refused; a value written as "" leaves two quote
         // characters in rest and passes.
         if (c.args.size() < 2 || c.rest.empty())
             return "usage: expect PATH FIELD VALUE (\"\" for empty), or expect match|profile FIELD VALUE";
         return "";
     }},
    {"dump", ScriptVerb::dump, 0,
     [](const ScriptCommand& c) -> std::string {
         bool ok = Count(c, 1, 1) && (c.args[0] == "ui" || c.args[0] == "scene" || c.args[0] == "match");
         return ok ? "" : "usage: dump ui|scene|match";
     }},
    {"prefs", ScriptVerb::prefs, 0,
     [](const ScriptCommand& c) -> std::string {
         return Count(c, 2, 2) && c.args[0] == "get" ? "" : "usage: prefs get KEY";
     }},
    {"screenshot", ScriptVerb::screenshot, 0,
     [](const ScriptCommand& c) -> std::string { return Count(c, 1, 1) ? "" : "usage: screenshot FILE"; }},
    {"dialog", ScriptVerb::dialog, 0,
     [](const ScriptCommand& c) -> std::string {
         return Count(c, 1, 1) && (c.args[0] == "yes" || c.args[0] == "no") ? "" : "usage: dialog yes|no";
     }},
    {"match", ScriptVerb::match, 0,
     [](const ScriptCommand& c) -> std::string {
         auto positive = [](const std::string& v) {
             auto n = ScriptParser::Integer(v);
             return n && *n >= 1 && *n <= 1000;
         };
         // The lowest number differs by role: the fighter to kill starts at 0, the killer at -1.
         // So "match kill 3 -1" passes and "match kill -1" does not.
         auto fighter = [](const std::string& v, int lowest) {
             auto n = ScriptParser::Integer(v);
             return n && *n >= lowest && *n <= 1000;
         };
         bool start = Count(c, 3, 3) && c.args[0] == "start" && positive(c.args[1]) && positive(c.args[2]);
         bool kill = Count(c, 2, 3) && c.args[0] == "kill" &&
                     (c.args[1] == "rivals" || fighter(c.args[1], 0)) &&
                     (c.args.size() == 2 || fighter(c.args[2], -1));
         return start || kill ? "" : "usage: match start STAGE STEP, or match kill N|rivals [KILLER]";
     }},
    {"ad", ScriptVerb::ad, 0,
     [](const ScriptCommand& c) -> std::string {
         const auto& a = c.args;
         const char* usage =
             "usage: ad rewarded|closed|failed, ad close, ad fill RATE [NETWORK], "
             "ad loadfail|showfail|earlyclose on|off [NETWORK] (NETWORK applovin or admob)";
         // The tests below read a[0] without asking for the size again.
         if (a.empty()) return usage;
         // An absent word passes, which makes the network optional: "ad fill 0.5" has two words,
         // so index 2 is not looked at.
         auto network = [&](size_t i) { return a.size() <= i || a[i] == "applovin" || a[i] == "admob"; };
         if (a[0] == "rewarded" || a[0] == "closed" || a[0] == "failed" || a[0] == "close")
             return a.size() == 1 ? "" : usage;
         if (a[0] == "fill") {
             auto rate = a.size() >= 2 ? ScriptParser::Number(a[1]) : std::nullopt;
             return Count(c, 2, 3) && rate && *rate >= 0 && *rate <= 1 && network(2) ? "" : usage;
         }
         if (a[0] == "loadfail" || a[0] == "showfail" || a[0] == "earlyclose")
             return Count(c, 2, 3) && (a[1] == "on" || a[1] == "off") && network(2) ? "" : usage;
         return usage;
     }},
    {"profile", ScriptVerb::profile, 0,
     [](const ScriptCommand& c) -> std::string {
         const auto& a = c.args;
         // Tests the index itself, so a missing word counts as a bad amount.
         auto amount = [&](size_t i, int lo) {
             auto n = a.size() > i ? ScriptParser::Integer(a[i]) : std::nullopt;
             return n && *n >= lo && *n <= 100000000;
         };
         // Gold, keys and the card count may be 0; the fighter number of cards starts at 1.
         bool ok = (a.size() == 2 && (a[0] == "gold" || a[0] == "keys") && amount(1, 0)) ||
                   (a.size() == 3 && a[0] == "cards" && amount(1, 1) && amount(2, 0));
         return ok ? "" : "usage: profile gold N, profile keys N, or profile cards FIGHTER N";
     }},
    {"nickname", ScriptVerb::nickname, 1,
     [](const ScriptCommand& c) -> std::string {
         // The limit of 64 is in bytes, so a name in a multi-byte script reaches it with fewer
         // characters. The name may hold blanks, as it comes from rest.
         return c.rest.empty() || c.rest.size() > 64 ? "usage: nickname NAME" : "";
     }},
    {"store", ScriptVerb::store, 0,
     [](const ScriptCommand& c) -> std::string {
         const auto& a = c.args;
         bool answer = Count(c, 1, 1) && (a[0] == "complete" || a[0] == "cancel" || a[0] == "fail");
         // The product word is not compared with a list here, so a wrong one passes this check.
         bool outside = Count(c, 2, 2) && a[0] == "background";
         bool repeat = Count(c, 1, 1) && a[0] == "repeat";
         return answer || outside || repeat
                    ? ""
                    : "usage: store complete|cancel|fail, store background PRODUCT, store repeat";
     }},
    {"popup", ScriptVerb::popup, 0,
     [](const ScriptCommand& c) -> std::string {
         return Count(c, 2, 2) && c.args[0] == "open" ? "" : "usage: popup open NAME";
     }},
    {"quit", ScriptVerb::quit, 0,
     [](const ScriptCommand& c) -> std::string { return c.args.empty() ? "" : "usage: quit"; }},
};

// The match is exact, including case. The pointer leads into the static table and stays valid
// while the program runs; an unknown name gives null.
const VerbSpec* FindVerb(const std::string& name) {
    for (const VerbSpec& v : kVerbs)
        if (name == v.name) return &v;
    return nullptr;
}
}  // namespace

// Goes by the name and not by c.verb, so a command built by hand needs its name, args and, where
// the check reads it, rest filled in.
std::string ScriptParser::Check(const ScriptCommand& c) {
    const VerbSpec* verb = FindVerb(c.name);
    if (!verb) return "unknown command '" + Quote(c.name) + "'";
    return verb->check(c);
}

std::optional<std::vector<ScriptCommand>> ScriptParser::Parse(std::string_view text, Error& error) {
    std::vector<ScriptCommand> commands;
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline runs to the end of the text; start then moves past the
        // size and the loop ends.
        if (end == std::string_view::npos) end = text.size();
        std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        // Counted before the skip below, so blank and comment lines keep the numbers in step with
        // the file.
        ++number;
        // The line is trimmed already, so an indented # is a comment as well. Behind a command it
        // is an ordinary word: "step 5 # five" has four arguments and is refused.
        if (line.empty() || line[0] == '#') continue;
        ScriptCommand c;
        c.line = number;
        std::istringstream words(line);
        words >> c.name;
        for (std::string w; words >> w;) c.args.push_back(w);
        // An unknown name leaves verb at its default, step; the check below refuses the line, so
        // that value does not get into the list.
        if (const VerbSpec* verb = FindVerb(c.name)) {
            c.verb = verb->verb;
            // The same words stay in args: "type a b" gives the args a and b and the rest "a b".
            if (verb->restAfter > 0) c.rest = After(line, verb->restAfter);
        }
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
    // Asked first because some platforms let a folder be opened as a stream. With the error code
    // form a missing path does not throw but falls through to the open below.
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
    // A file shorter than the buffer sets the eof and fail bits, which is the normal case here; a
    // real read error sets bad.
    if (in.bad()) {
        error = {0, "cannot read the script"};
        return std::nullopt;
    }
    // Cuts the buffer to the bytes that arrived. An empty file gives empty text, which Parse turns
    // into an empty list.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
        error = {0, "the script is larger than 1 MiB; scripts are read whole before they run"};
        return std::nullopt;
    }
    return text;
}

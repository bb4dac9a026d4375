// Automation script text of any kind: the reader either returns commands that every check
// accepts, in line order, or names the first bad line with a short message.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/ScriptParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    ScriptParser::Error error;
    auto commands = ScriptParser::Parse(text, error);
    if (!commands) {
        // A bad line is one of the text's lines, and its message quotes only the line's start.
        if (error.line < 1 || error.line > lines || error.message.empty() || error.message.size() > 400)
            std::abort();
        return 0;
    }
    int last = 0;
    for (const ScriptCommand& c : *commands) {
        if (c.line <= last || c.line > lines || c.name.empty() || c.name[0] == '#') std::abort();
        if (c.name.find_first_of(" \t\r\n") != std::string::npos) std::abort();
        last = c.line;
        if (!ScriptParser::Check(c).empty()) std::abort();
        // What the driver reads without checking again must be there.
        if (c.name == "step" && ScriptParser::Integer(c.args.at(0)).value() < 0) std::abort();
        if (c.name == "wait" && !(ScriptParser::Number(c.args.at(0)).value() <= 86400)) std::abort();
        if (c.name == "expect" && (c.args.size() < 2 || c.rest.empty())) std::abort();
    }
    return 0;
}

/*
 * Keeps the tool commands in a map by name, filled by registrations and searched when a command is
 * run or listed.
 */
#include "Commands.h"

#include <map>

namespace {
struct CommandEntry {
    std::string help;
    CommandFn fn;
};
std::map<std::string, CommandEntry>& Registry() {
    // Built on first use, so a static registration in another source file can run before this
    // file's own statics exist.
    static std::map<std::string, CommandEntry> commands;
    return commands;
}
}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* help, CommandFn fn) {
    // A second registration under the same name replaces the first.
    Registry()[name] = {help, std::move(fn)};
}

int RunCommand(const AppOptions& options, const std::vector<std::string>& args) {
    if (args.empty()) return -1;
    auto it = Registry().find(args[0]);
    if (it == Registry().end()) return -1;
    return it->second.fn(options, std::vector<std::string>(args.begin() + 1, args.end()));
}

std::vector<std::pair<std::string, std::string>> ListCommands() {
    std::vector<std::pair<std::string, std::string>> out;
    // The map's order makes the list sorted by name.
    for (auto& [name, e] : Registry()) out.emplace_back(name, e.help);
    return out;
}

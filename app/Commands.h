#pragma once
#include <functional>
#include <string>
#include <vector>

#include "AppOptions.h"

// Tool commands of the executable ("arena check-tables DIR", "arena prefs list", ...). Each
// registers itself next to its code:
//   static const CommandRegistration reg("check-tables", "check the designer tables", RunCheckTables);
using CommandFn = std::function<int(const AppOptions& options, const std::vector<std::string>& args)>;

struct CommandRegistration {
    CommandRegistration(const char* name, const char* help, CommandFn fn);
};

// Runs the command named by args[0]; -1 when no such command exists.
int RunCommand(const AppOptions& options, const std::vector<std::string>& args);
std::vector<std::pair<std::string, std::string>> ListCommands();

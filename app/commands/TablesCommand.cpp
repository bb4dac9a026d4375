// arena check-tables [DIR]: reads every designer table like the game and prints one line per
// problem ("file:line:column: message", "file:line:column: warning: message"); exit 0 when
// there is no error (warnings alone do not fail), 1 otherwise.
#include <cstdio>
#include <filesystem>

#include "../Commands.h"
#include "engine/core/Log.h"
#include "game/data/CSVReader.h"
#include "game/data/TableChecker.h"
#include "game/data/TableManager.h"

namespace {
namespace fs = std::filesystem;

int RunCheckTables(const AppOptions&, const std::vector<std::string>& args) {
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: arena check-tables [DIR]\n");
        return 2;
    }
    if (!args.empty()) {
        // DIR is a content folder holding Table/, or a folder of table files itself.
        fs::path dir = args[0];
        std::error_code ec;
        if (fs::is_directory(dir / "Table", ec)) {
            CSVReader::SetDataFolder(dir);
        } else if (fs::is_directory(dir, ec)) {
            CSVReader::SetTableFolder(dir);
        } else {
            std::fprintf(stderr, "arena check-tables: '%s' is not a folder\n", dir.c_str());
            return 2;
        }
    }
    // The loaders would log each rejected row as well; the report below says it once.
    engine::Log::SetEcho(false);
    std::vector<TableProblem> problems = TableChecker::CheckAll();
    engine::Log::SetEcho(true);
    size_t warnings = 0;
    for (const TableProblem& p : problems) {
        std::printf("%s\n", p.ToString().c_str());
        if (p.warning) ++warnings;
    }
    if (warnings < problems.size()) return 1;
    if (warnings == 0)
        std::fprintf(stderr, "%zu tables checked: clean\n", TableManager::TablePaths().size());
    else
        std::fprintf(stderr, "%zu tables checked: no errors, %zu warning(s)\n",
                     TableManager::TablePaths().size(), warnings);
    return 0;
}

const CommandRegistration reg("check-tables", "check-tables [DIR]: report malformed designer tables",
                              RunCheckTables);
}  // namespace

#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/data/TableProblem.h"
#include "game/data/TableValue.h"

// One run of the table checker: every table read raw, as the game's reader sees it, and the
// problems found so far. The rules (TableChecker, TableContentRules, AITemplateRules) add to it.
class TableCheckSession {
public:
    struct Table {
        std::string file;  // "Table/Table_X.csv"
        TableRows rows;
    };

    std::vector<TableProblem> problems;

    // Reads the table at PATH ("Table/Table_X"); a missing file, an empty table, lines a blank
    // line cuts off and UTF-8 text without its byte-order mark are reported here.
    void ReadRaw(const std::string& path);
    const Table& Get(const std::string& path) { return tables[path]; }

    void Add(const Table& t, const TableRow& row, const std::string& column, const std::string& message);
    void Warn(const Table& t, const TableRow& row, const std::string& column, const std::string& message);

    // Every integer of COLUMN in the table.
    std::set<int> Keys(const std::string& path, const std::string& column);
    // How many rows each key of COLUMN has.
    std::map<int, int> Counts(const std::string& path, const std::string& column);

    // A key the game files only once: later rows with it are reported.
    void Unique(const std::string& path, const std::string& column);
    // Every value of COLUMN must be in VALID (0 means none when ZERO_IS_NONE).
    void References(const std::string& path, const std::string& column, const std::set<int>& valid,
                    const std::string& what, bool zeroIsNone = false);
    // Levels are read by position, so the Lv column must count 1, 2, 3 ... per key.
    void LevelsInOrder(const std::string& path, const std::string& keyColumn);

    static std::optional<int> IntOf(const TableRow& row, const std::string& column);

private:
    std::map<std::string, Table> tables;
};

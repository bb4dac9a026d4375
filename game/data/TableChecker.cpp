#include "game/data/TableChecker.h"

#include <map>
#include <optional>
#include <set>

#include "game/data/CSVReader.h"
#include "game/data/TableManager.h"

namespace TableChecker {
namespace {

struct Table {
    std::string file;  // "Table/Table_X.csv"
    TableRows rows;
};

std::optional<int> IntOf(const TableRow& row, const std::string& column) {
    const TableValue* cell = row.Find(column);
    if (!cell) return std::nullopt;
    return ParseTableInt(cell->ToString());
}

class Checker {
public:
    std::vector<TableProblem> problems;
    std::map<std::string, Table> tables;

    void Add(const Table& t, const TableRow& row, const std::string& column, const std::string& message) {
        problems.push_back({t.file, row.line, row.ColumnNumber(column), message});
    }

    void ReadRaw(const std::string& path) {
        Table t{path + ".csv", {}};
        auto bytes = CSVReader::ReadFileBytes(CSVReader::TablePath(path));
        if (!bytes) {
            problems.push_back(
                {t.file, 0, 0, "file not found (" + CSVReader::TablePath(path).string() + ")"});
            tables[path] = std::move(t);
            return;
        }
        auto report = CSVReader::ParseDataReport(CSVReader::DecodeBytes(*bytes));
        if (report.columns.empty() || report.rows.empty())
            problems.push_back({t.file, 0, 0, "the table has no rows"});
        if (!report.ignoredLines.empty())
            problems.push_back({t.file, report.endLine, 0,
                                "this line ends the table; " + std::to_string(report.ignoredLines.size()) +
                                    " later line(s) from line " +
                                    std::to_string(report.ignoredLines.front()) + " are never read"});
        t.rows = std::move(report.rows);
        tables[path] = std::move(t);
    }

    // A key the game files only once: later rows with it are ignored.
    void Unique(const std::string& path, const std::string& column) {
        const Table& t = tables[path];
        std::map<int, int> firstLine;
        for (const TableRow& row : t.rows) {
            auto key = IntOf(row, column);
            if (!key) continue;
            auto [it, added] = firstLine.emplace(*key, row.line);
            if (!added)
                Add(t, row, column,
                    column + " " + std::to_string(*key) + " repeats line " + std::to_string(it->second) +
                        "; the game keeps the first row");
        }
    }

    std::set<int> Keys(const std::string& path, const std::string& column) {
        std::set<int> keys;
        for (const TableRow& row : tables[path].rows)
            if (auto key = IntOf(row, column)) keys.insert(*key);
        return keys;
    }

    void References(const std::string& path, const std::string& column, const std::set<int>& valid,
                    const std::string& what, bool zeroIsNone = false) {
        const Table& t = tables[path];
        for (const TableRow& row : t.rows) {
            auto value = IntOf(row, column);
            if (!value || (zeroIsNone && *value == 0) || valid.count(*value)) continue;
            Add(t, row, column, column + " " + std::to_string(*value) + ": no such " + what);
        }
    }

    // Levels are read by position, so the Lv column must count 1, 2, 3 ... per key.
    void LevelsInOrder(const std::string& path, const std::string& keyColumn) {
        const Table& t = tables[path];
        std::map<int, int> count;
        for (const TableRow& row : t.rows) {
            auto key = IntOf(row, keyColumn);
            auto lv = IntOf(row, "Lv");
            if (!key || !lv) continue;
            int position = ++count[*key];
            if (*lv != position)
                Add(t, row, "Lv",
                    "Lv " + std::to_string(*lv) + " is row " + std::to_string(position) + " of " + keyColumn +
                        " " + std::to_string(*key) + "; levels are read by position");
        }
    }
};
}  // namespace

std::vector<TableProblem> CheckAll() {
    Checker c;
    for (const std::string& path : TableManager::TablePaths()) c.ReadRaw(path);

    // Everything the loaders reject.
    TableManager tables;
    tables.LoadGameTable(nullptr);
    for (const TableProblem& p : tables.LoadProblems()) c.problems.push_back(p);

    const std::string characters = "Table/Table_CharacterList", skills = "Table/Table_SkillList",
                      stages = "Table/Table_StageList", chests = "Table/Table_ChestList",
                      rewards = "Table/Table_ChestRewardList", enemies = "Table/Table_EnemyLv";
    for (auto [path, column] : {std::pair{characters, "No"},
                                {skills, "No"},
                                {chests, "ChestStep"},
                                {std::string("Table/Table_ShopProductList"), "ProductNo"},
                                {std::string("Table/Table_CardShopProductList"), "ProductNo"},
                                {std::string("Table/Table_Language"), "ID"}})
        c.Unique(path, column);

    std::set<int> fighterNos = c.Keys(characters, "No");
    std::set<int> skillNos = c.Keys(skills, "No");
    std::set<int> stageNos = c.Keys(stages, "StageNo");
    c.References("Table/Table_CharacterAbility", "No", fighterNos, "fighter in Table_CharacterList");
    c.References("Table/Table_CharacterAbilityPlay", "No", fighterNos, "fighter in Table_CharacterList");
    c.References("Table/Table_SkillAbilityList", "No", skillNos, "skill in Table_SkillList");
    c.References(chests, "ChestNo", c.Keys(rewards, "ChestNo"), "reward list in Table_ChestRewardList");
    c.References(enemies, "StageNo", stageNos, "stage in Table_StageList");
    for (int i = 1; i <= 6; ++i)
        c.References(enemies, "Skill0" + std::to_string(i), skillNos, "skill in Table_SkillList", true);
    c.LevelsInOrder("Table/Table_CharacterAbility", "No");
    c.LevelsInOrder("Table/Table_CharacterAbilityPlay", "No");
    c.LevelsInOrder("Table/Table_SkillAbilityList", "No");

    // A line-up for a step the stage does not have.
    std::map<int, int> stepCount;
    for (const TableRow& row : c.tables[stages].rows)
        if (auto no = IntOf(row, "StageNo")) ++stepCount[*no];
    for (const TableRow& row : c.tables[enemies].rows) {
        auto stage = IntOf(row, "StageNo");
        auto step = IntOf(row, "Step");
        if (!stage || !step || !stepCount.count(*stage)) continue;
        if (*step < 1 || *step > stepCount[*stage])
            c.Add(c.tables[enemies], row, "Step",
                  "Step " + std::to_string(*step) + ": stage " + std::to_string(*stage) + " has " +
                      std::to_string(stepCount[*stage]) + " steps");
    }
    // Card-shop products of fighter cards name a fighter.
    const Table& cardShop = c.tables["Table/Table_CardShopProductList"];
    for (const TableRow& row : cardShop.rows) {
        auto type = IntOf(row, "ItemType");
        auto item = IntOf(row, "Item");
        if (type && item && *type == static_cast<int>(RewardItemType::character) && !fighterNos.count(*item))
            c.Add(cardShop, row, "Item",
                  "Item " + std::to_string(*item) + ": no such fighter in Table_CharacterList");
    }
    return c.problems;
}

}  // namespace TableChecker

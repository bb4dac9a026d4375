/*
 * Checks rules that span several rows or tables: steps need line-ups, experience must rise, text
 * ids and rival levels must exist, and chest steps must be without gaps. Each rule reads rows
 * already held by the session and adds its findings there, so the tables must have been read
 * first. The rules don't use each other's results; their order only changes the order of the
 * problems. Cells without an integer are passed over.
 */
#include "game/data/TableContentRules.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace TableContentRules {
namespace {

// These paths are lookup keys and must match the strings given to ReadRaw exactly; another
// spelling yields an empty table instead of an error.
const std::string kCharacters = "Table/Table_CharacterList";
const std::string kAbility = "Table/Table_CharacterAbility";
const std::string kAbilityPlay = "Table/Table_CharacterAbilityPlay";
const std::string kSkillAbility = "Table/Table_SkillAbilityList";
const std::string kEnemies = "Table/Table_EnemyLv";
const std::string kStages = "Table/Table_StageList";
const std::string kChests = "Table/Table_ChestList";

using Table = TableCheckSession::Table;

std::string Str(int n) {
    return std::to_string(n);
}

// The fewest rows any listed fighter has in PATH, and that fighter. A listed fighter without any
// row is reported at its Table_CharacterList row and left out of the bound.
struct Bound {
    // INT_MAX stays when no listed fighter has rows, and RivalLevelsExist takes it as "no bound to
    // check against".
    int levels = INT_MAX;
    int fighter = 0;
};
Bound FewestLevels(TableCheckSession& c, const std::string& path, const std::string& tableName) {
    std::map<int, int> rows = c.Counts(path, "No");
    Bound bound;
    const Table& characters = c.Get(kCharacters);
    std::set<int> seen;
    for (const TableRow& row : characters.rows) {
        auto no = TableCheckSession::IntOf(row, "No");
        // A number listed twice is handled once, so a fighter without rows isn't reported for each
        // repeat.
        if (!no || !seen.insert(*no).second) continue;
        auto it = rows.find(*no);
        if (it == rows.end()) {
            c.Add(characters, row, "No", "fighter " + Str(*no) + " has no rows in " + tableName);
            continue;
        }
        // The strict comparison keeps the first fighter on a tie: fighters 1, 2 and 3 with 30, 20
        // and 20 rows give a bound of 20 levels, named after fighter 2.
        if (it->second < bound.levels) bound = {it->second, *no};
    }
    return bound;
}

}  // namespace

void StepsHaveLineUps(TableCheckSession& c) {
    std::set<std::pair<int, int>> lineUps;
    for (const TableRow& row : c.Get(kEnemies).rows) {
        auto stage = TableCheckSession::IntOf(row, "StageNo");
        auto step = TableCheckSession::IntOf(row, "Step");
        if (stage && step) lineUps.emplace(*stage, *step);
    }
    const Table& stages = c.Get(kStages);
    std::map<int, int> step;
    for (const TableRow& row : stages.rows) {
        auto stage = TableCheckSession::IntOf(row, "StageNo");
        if (!stage) continue;
        // The step number is the row's position among the rows of its stage, not a cell: the
        // second row of stage 4 is step 2, even with other stages in between, and needs the pair
        // (4, 2) among the line-ups.
        int n = ++step[*stage];
        if (!lineUps.count({*stage, n}))
            c.Add(stages, row, "StageNo",
                  "stage " + Str(*stage) + " step " + Str(n) + " has no rival line-up in Table_EnemyLv");
    }
}

void ExperienceRises(TableCheckSession& c) {
    for (const std::string path : {"Table/Table_LvExp", "Table/Table_PlayLvExp"}) {
        const Table& t = c.Get(path);
        std::optional<int> previous;
        int previousLine = 0;
        for (const TableRow& row : t.rows) {
            auto exp = TableCheckSession::IntOf(row, "Exp");
            if (!exp) continue;
            if (!previous && *exp != 0)
                c.Add(t, row, "Exp", "Exp " + Str(*exp) + ": the first level must need 0 experience");
            else if (previous && *exp <= *previous)
                c.Add(t, row, "Exp",
                      "Exp " + Str(*exp) + " does not rise above line " + Str(previousLine) + " (" +
                          Str(*previous) + "); experience is cumulative");
            // Moves on even after a reported row, so each value is compared with the one read just
            // before it. For 0, 500, 300, 400 only 300 is reported, because 400 rises above 300.
            previous = exp;
            previousLine = row.line;
        }
    }
}

void TextIdsExist(TableCheckSession& c) {
    // References is called without zeroIsNone, so a 0 in one of these columns is a problem unless
    // the language table has an ID 0.
    const std::set<int> ids = c.Keys("Table/Table_Language", "ID");
    const std::pair<std::string, std::vector<std::string>> users[] = {
        {kCharacters, {"PriceDesc"}},
        {"Table/Table_SkillList", {"Name", "SelectDesc", "Desc"}},
        {"Table/Table_ShopProductList", {"Name", "Desc"}},
        {"Table/Table_CardShopProductList", {"Name", "Desc"}},
    };
    for (const auto& [path, columns] : users)
        for (const std::string& column : columns)
            c.References(path, column, ids, "text id in Table_Language");
}

// Fighter levels and skill levels are bounded differently. A row doesn't fix the fighter, so
// CharacterLv and PlayLv must exist even for the fighter with the fewest levels, while each skill
// slot names its skill and is held to that skill's own row count.
void RivalLevelsExist(TableCheckSession& c) {
    const Bound ability = FewestLevels(c, kAbility, "Table_CharacterAbility");
    const Bound play = FewestLevels(c, kAbilityPlay, "Table_CharacterAbilityPlay");
    const std::map<int, int> skillLevels = c.Counts(kSkillAbility, "No");
    const std::set<int> skills = c.Keys("Table/Table_SkillList", "No");  // others are reported already

    const Table& enemies = c.Get(kEnemies);
    auto checkLevel = [&](const TableRow& row, const std::string& column, const Bound& bound,
                          const std::string& tableName) {
        // With a bound of 20 levels from fighter 2, a CharacterLv of 20 passes, 25 is reported
        // with fighter 2 as the example, and 0 is reported as below the first level.
        auto lv = TableCheckSession::IntOf(row, column);
        if (!lv || bound.levels == INT_MAX) return;
        if (*lv < 1)
            c.Add(enemies, row, column, column + " " + Str(*lv) + ": levels count from 1");
        else if (*lv > bound.levels)
            c.Add(enemies, row, column,
                  column + " " + Str(*lv) + ": fighter " + Str(bound.fighter) + " has " + Str(bound.levels) +
                      " levels in " + tableName + " (a rival may play any fighter)");
    };
    for (const TableRow& row : enemies.rows) {
        checkLevel(row, "CharacterLv", ability, "Table_CharacterAbility");
        checkLevel(row, "PlayLv", play, "Table_CharacterAbilityPlay");
        for (int i = 1; i <= 6; ++i) {
            const std::string skillColumn = "Skill0" + Str(i), lvColumn = skillColumn + "Lv";
            auto skill = TableCheckSession::IntOf(row, skillColumn);
            auto lv = TableCheckSession::IntOf(row, lvColumn);
            if (!skill || !skills.count(*skill) || !lv) continue;
            auto levels = skillLevels.find(*skill);
            // A listed skill without ability rows counts as 0 levels, so even level 1 is reported
            // for it.
            const int count = levels == skillLevels.end() ? 0 : levels->second;
            if (*lv < 1)
                c.Add(enemies, row, lvColumn, lvColumn + " " + Str(*lv) + ": levels count from 1");
            else if (*lv > count)
                c.Add(enemies, row, lvColumn,
                      lvColumn + " " + Str(*lv) + ": skill " + Str(*skill) + " has " + Str(count) +
                          " levels in Table_SkillAbilityList");
        }
    }
}

void ChestStepsHaveNoGap(TableCheckSession& c) {
    const Table& chests = c.Get(kChests);
    std::set<int> steps = c.Keys(kChests, "ChestStep");
    std::set<int> reported;
    for (const TableRow& row : chests.rows) {
        auto step = TableCheckSession::IntOf(row, "ChestStep");
        if (!step) continue;
        if (*step < 1) {
            c.Add(chests, row, "ChestStep", "ChestStep " + Str(*step) + ": chest steps count from 1");
            continue;
        }
        // Report each gap once, at the first step after it.
        if (*step == 1 || steps.count(*step - 1) || !reported.insert(*step).second) continue;
        // The step itself is in the set, so lower_bound lands on it and the entry before it is the
        // next lower step. With steps 1, 2 and 6, the row of 6 finds 2 and reports steps 3-5; if 4
        // is the lowest step, 1-3 are missing. The max keeps the range from starting below 1 when
        // the lower step is zero or negative.
        auto below = steps.lower_bound(*step);
        int from = below == steps.begin() ? 1 : std::max(1, *std::prev(below) + 1);
        std::string missing =
            from == *step - 1 ? "step " + Str(from) : "steps " + Str(from) + "-" + Str(*step - 1);
        c.Add(chests, row, "ChestStep",
              "ChestStep " + Str(*step) + " follows a gap: " + missing +
                  " missing; the chest cycle stops at a missing step");
    }
}

}  // namespace TableContentRules

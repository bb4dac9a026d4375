/*
 * Runs the complete table check and returns one list of problems. It first reads the tables raw
 * into a session, because the later checks look their rows up there, then adds what the loaders
 * report, then tests keys, references and level order, and last hands the session to the separate
 * rule sets. The session collects the findings, so the list follows the order of the checks and is
 * not sorted by table or line.
 */
#include "game/data/TableChecker.h"

#include <map>
#include <set>

#include "game/data/AITemplateRules.h"
#include "game/data/TableCheckSession.h"
#include "game/data/TableContentRules.h"
#include "game/data/TableManager.h"

namespace TableChecker {

std::vector<TableProblem> CheckAll() {
    TableCheckSession c;
    for (const std::string& path : TableManager::TablePaths()) c.ReadRaw(path);

    // Everything the loaders reject.
    TableManager tables;
    // This manager loads the tables a second time, apart from the session, and only its problem
    // list is used.
    tables.LoadGameTable(nullptr);
    for (const TableProblem& p : tables.LoadProblems()) c.problems.push_back(p);

    const std::string characters = "Table/Table_CharacterList", skills = "Table/Table_SkillList",
                      stages = "Table/Table_StageList", chests = "Table/Table_ChestList",
                      rewards = "Table/Table_ChestRewardList", enemies = "Table/Table_EnemyLv";
    // The first entry spells out std::pair so that the type of the whole list can be deduced; the
    // bare braces after it could not supply one.
    for (auto [path, column] : {std::pair{characters, "No"},
                                {skills, "No"},
                                {chests, "ChestStep"},
                                {std::string("Table/Table_ShopProductList"), "ProductNo"},
                                {std::string("Table/Table_CardShopProductList"), "ProductNo"},
                                {std::string("Table/Table_Language"), "ID"}})
        c.Unique(path, column);

    // These sets are the valid targets for the references below. If a list table is missing, its
    // set is empty and the references into it are reported.
    std::set<int> fighterNos = c.Keys(characters, "No");
    std::set<int> skillNos = c.Keys(skills, "No");
    std::set<int> stageNos = c.Keys(stages, "StageNo");
    c.References("Table/Table_CharacterAbility", "No", fighterNos, "fighter in Table_CharacterList");
    c.References("Table/Table_CharacterAbilityPlay", "No", fighterNos, "fighter in Table_CharacterList");
    c.References("Table/Table_SkillAbilityList", "No", skillNos, "skill in Table_SkillList");
    c.References(chests, "ChestNo", c.Keys(rewards, "ChestNo"), "reward list in Table_ChestRewardList");
    c.References(enemies, "StageNo", stageNos, "stage in Table_StageList");
    // Covers Skill01 to Skill06; a 0 is accepted as a slot without a skill.
    for (int i = 1; i <= 6; ++i)
        c.References(enemies, "Skill0" + std::to_string(i), skillNos, "skill in Table_SkillList", true);
    c.LevelsInOrder("Table/Table_CharacterAbility", "No");
    c.LevelsInOrder("Table/Table_CharacterAbilityPlay", "No");
    c.LevelsInOrder("Table/Table_SkillAbilityList", "No");

    // A line-up for a step the stage does not have.
    std::map<int, int> stepCount = c.Counts(stages, "StageNo");
    const TableCheckSession::Table& enemyTable = c.Get(enemies);
    for (const TableRow& row : enemyTable.rows) {
        auto stage = TableCheckSession::IntOf(row, "StageNo");
        auto step = TableCheckSession::IntOf(row, "Step");
        // A stage missing from the stage list was already reported by the StageNo reference check,
        // so it is not reported again here.
        if (!stage || !step || !stepCount.count(*stage)) continue;
        if (*step < 1 || *step > stepCount[*stage])
            c.Add(enemyTable, row, "Step",
                  "Step " + std::to_string(*step) + ": stage " + std::to_string(*stage) + " has " +
                      std::to_string(stepCount[*stage]) + " steps");
    }
    // Card-shop products of fighter cards name a fighter.
    const TableCheckSession::Table& cardShop = c.Get("Table/Table_CardShopProductList");
    for (const TableRow& row : cardShop.rows) {
        auto type = TableCheckSession::IntOf(row, "ItemType");
        auto item = TableCheckSession::IntOf(row, "Item");
        if (type && item && *type == static_cast<int>(RewardItemType::character) && !fighterNos.count(*item))
            c.Add(cardShop, row, "Item",
                  "Item " + std::to_string(*item) + ": no such fighter in Table_CharacterList");
    }

    // The opposite direction of the step check above: that one looks for line-ups without a step,
    // this one for steps without a line-up.
    TableContentRules::StepsHaveLineUps(c);
    TableContentRules::ExperienceRises(c);
    TableContentRules::TextIdsExist(c);
    TableContentRules::RivalLevelsExist(c);
    TableContentRules::ChestStepsHaveNoGap(c);
    AITemplateRules::Check(c);
    return c.problems;
}

}  // namespace TableChecker

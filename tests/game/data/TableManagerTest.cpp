/*
 * Loads the CSV game tables through a TableManager and checks what its lookups return for good
 * data, no data, bad rows and the real content. A test that needs files puts them in place first,
 * because the whole load happens inside LoadGameTable: when that call returns, the finish callback
 * has run and the results can be checked. Most tests go through Load(), while those that watch the
 * skill hook build the manager themselves. Unknown keys are part of the contract and give null,
 * -1, 0 or an empty list, depending on the lookup.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/data/CSVReader.h"
#include "game/data/TableManager.h"
#include "tests/game/data/TableFixture.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempContent.h"

namespace {
class TableManagerTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the tables go first, then the temporary files,
    // and this one last.
    FreshGame fresh;
    // Loads into a fresh catalogue; counts the finish calls.
    void Load() {
        // A new manager each time, so rows from an earlier load cannot leak into the next one.
        tables = std::make_unique<TableManager>();
        tables->LoadGameTable([this] {
            ++finished;
            countAtFinish = tables->loadCount;
        });
    }
    TempContent content;
    std::unique_ptr<TableManager> tables;
    int finished = 0;
    // Stays at -1 until the callback runs, which tells "not called" apart from a count of zero.
    int countAtFinish = -1;
};
}  // namespace

TEST_F(TableManagerTest, LoadsEveryTableAndFinishesOnce) {
    WriteFixture(content);
    int skillPoolBuilds = 0;
    tables = std::make_unique<TableManager>();
    // The hook has to be set between construction and loading. Load() does both in one go, so it
    // cannot be used here.
    tables->InitAllSkillList = [&] { ++skillPoolBuilds; };
    tables->LoadGameTable([&] { ++finished; });
    EXPECT_EQ(finished, 1);
    // The counter is back at zero after the load, while loadList keeps its 15 entries.
    EXPECT_EQ(tables->loadCount, 0);
    EXPECT_EQ(tables->loadList.size(), 15u);
    EXPECT_EQ(skillPoolBuilds, 1);
    EXPECT_TRUE(tables->LoadProblems().empty());

    // First row wins on a repeated fighter number.
    ASSERT_EQ(tables->CharacterList.size(), 2u);
    EXPECT_EQ(tables->GetCharacterInfo(1)->Name, "Dash");
    EXPECT_EQ(tables->GetCharacterInfo(1)->Desc, "Quick, light");
    EXPECT_FLOAT_EQ(tables->GetCharacterInfo(2)->AimUIScale, 1.1f);
    EXPECT_EQ(tables->GetCharacterInfo(2)->PriceType, ItemPriceType::gold);

    // Levels are positions.
    EXPECT_EQ(tables->GetCharacterAbilityInfo(1, 0), nullptr);
    // Levels start at 1 and this fighter has three rows, so 3 is the last valid level and both 0
    // and 4 give null.
    EXPECT_FLOAT_EQ(tables->GetCharacterAbilityInfo(1, 3)->damage, 45.5f);
    EXPECT_EQ(tables->GetCharacterAbilityInfo(1, 4), nullptr);
    EXPECT_EQ(tables->GetCharacterAbilityInfo(3, 1), nullptr);
    EXPECT_EQ(tables->GetSkillAbilityInfo(SkillType::weaponSpeed, 1)->AbilityValue02, 2.0f);

    // In-match deltas against the fighter's previous row; a single row has none.
    const auto* play2 = tables->GetCharacterAbilityPlayInfo(1, 2);
    EXPECT_FLOAT_EQ(play2->addHp, 12);
    EXPECT_FLOAT_EQ(play2->addDamage, 1.5f);
    EXPECT_FLOAT_EQ(play2->addMoveSpeed, 0.25f);
    const auto* single = tables->GetCharacterAbilityPlayInfo(2, 1);
    EXPECT_EQ(single->addHp + single->addDamage + single->addMoveSpeed, 0);

    // Enemy skill columns.
    const auto& step1 = *tables->EnemyAllocList.Find(1)->Find(1);
    ASSERT_EQ(step1.size(), 2u);
    // Skill and SkillLv are parallel: slot 0 holds skill 1 at level 2 and slot 5 holds skill 2 at
    // level 1. Empty slots stay 0 and are not closed up, so an index keeps its column.
    EXPECT_EQ(step1[1]->Skill, (std::array<int, 6>{1, 0, 0, 0, 0, 2}));
    EXPECT_EQ(step1[1]->SkillLv, (std::array<int, 6>{2, 0, 0, 0, 0, 1}));

    // Chests keyed by step; two steps share a reward list.
    EXPECT_EQ(tables->GetChestInfo(2)->chestNo, 1);
    EXPECT_EQ(tables->GetChestInfo(3)->goods, "Iron");
    EXPECT_EQ(tables->GetChestInfo(4), nullptr);

    EXPECT_EQ(tables->GetStageStepCount(1), 2);
    // A stage that is not in the table counts zero steps, so a loop over its steps simply does not
    // run.
    EXPECT_EQ(tables->GetStageStepCount(9), 0);
    EXPECT_EQ(tables->GetStageInfo(1, 0), nullptr);
    EXPECT_EQ(tables->GetStageInfo(1, 2)->TotalEnemyCount, 8);
    EXPECT_EQ(tables->GetStageInfo(2, 1)->IsOpen, 0);

    EXPECT_EQ(tables->GetGradeExp(3), 300);
    // Past the last level the answer is -1, not 0, because 0 can be a real experience value.
    EXPECT_EQ(tables->GetGradeExp(4), -1);
    EXPECT_EQ(tables->GetPlayNeedExp(2), 100);
    EXPECT_EQ(tables->GetPlayNeedExp(0), -1);

    // Language: escapes, quoted commas, lenient font sizes.
    EXPECT_EQ(tables->GetLanguageWord(51, LanguageType::KOR)->Text, "확인");
    EXPECT_EQ(tables->GetLanguageWord(51, LanguageType::KOR)->FontSize, 30);
    // A font size that cannot be used becomes 0 and the row still loads, unlike a bad number in
    // the fighter table, which drops its row.
    EXPECT_EQ(tables->GetLanguageWord(51, LanguageType::ENG)->FontSize, 0);
    EXPECT_EQ(tables->GetLanguageWord(52, LanguageType::KOR)->Text, "줄\n바꿈");
    EXPECT_EQ(tables->GetLanguageWord(52, LanguageType::KOR)->FontSize, 0);
    EXPECT_EQ(tables->GetLanguageWord(52, LanguageType::ENG)->Text, "Line, two");
    EXPECT_EQ(tables->GetLanguageWord(53, LanguageType::ENG), nullptr);
    EXPECT_EQ(tables->ShopProductList.Find(1)->get()->Price, 0.99f);
    EXPECT_EQ(tables->UserNickNameList, (std::vector<std::string>{"ShadowFox", "PixelKnight"}));
}

// No fixture is written, so there are no tables to read. Loading must still reach the finish
// callback, or whoever waits for it would hang.
TEST_F(TableManagerTest, MissingFilesStillFinishOnceAndLookupsFindNothing) {
    // The capture has to exist before the load to see its messages.
    engine::LogCapture log;
    int skillPoolBuilds = 0;
    tables = std::make_unique<TableManager>();
    tables->InitAllSkillList = [&] { ++skillPoolBuilds; };
    tables->LoadGameTable([&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(skillPoolBuilds, 0);
    EXPECT_TRUE(log.Contains("no file Table/Table_Language"));
    EXPECT_EQ(tables->GetCharacterInfo(1), nullptr);
    EXPECT_EQ(tables->GetSkillInfo(1), nullptr);
    EXPECT_EQ(tables->GetEnemyAllocInfo(1, 1), nullptr);
    // The batch form returns a list by reference, so it answers with an empty one where the single
    // form gives null.
    EXPECT_TRUE(tables->GetEnemyAllocInfo(1, 1, 3).empty());
    EXPECT_EQ(tables->GetGradeExp(1), -1);
    EXPECT_EQ(tables->GetPlayLevel(50), 0);
    EXPECT_TRUE(tables->OpenChest(1, 3).empty());
    EXPECT_EQ(tables->GetStageStepCount(1), 0);
    EXPECT_EQ(tables->GetLanguageWord(51, LanguageType::KOR), nullptr);
    EXPECT_EQ(tables->GetEnemyAllocInfoCount(), 0);
    // The numbered form stands in when there are no nicknames.
    EXPECT_TRUE(std::regex_match(tables->GetNickName(), std::regex("Player\\d{7}")));
}

TEST_F(TableManagerTest, BadRowsAreSkippedWithFileLineAndColumn) {
    // The full fixture comes first and three of its files are then replaced, so the other tables
    // stay valid and the messages come from the rows below.
    WriteFixture(content);
    content.Write(
        "Table/Table_CharacterList.csv",
        std::string(kBom) +
            "No,Name,WeaponNo,UnlockLv,UI,Sound,Desc,PriceType,Price,PriceDesc,AimUI,AimUIScale,IsDefault\n"
            "1,Dash,1,1,UI/P1,S1,D,12,0,1001,Aim1,1,1\n"
            "2,Boomer,2,3,UI/P2,S2,D,12,lots,1002,Aim2,1.1,1\n"
            "3,Short,3,1\n"
            "4,Float,4,1.5,UI,S,D,12,0,0,A,1,1\n"
            "5,Integral,5,2.0,UI,S,D,12,0,0,A,7,1\n");
    content.Write("Table/Table_UserName.csv", std::string(kBom) + "Name\nA\n");
    // Level 2 appears twice. The first row stays, so its value remains 100 and three levels are
    // left.
    content.Write("Table/Table_LvExp.csv", std::string(kBom) + "Lv,Exp\n1,0\n2,100\n2,200\n3,300\n");
    engine::LogCapture log;
    Load();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(log.Contains("Table/Table_CharacterList.csv:3:9: Price: 'lots' is not an integer"));
    // A short row is reported at the first column it lacks: four fields are present, so column 5.
    EXPECT_TRUE(log.Contains("Table/Table_CharacterList.csv:4:5: no field for column UI"));
    EXPECT_TRUE(log.Contains("Table/Table_CharacterList.csv:5:4: UnlockLv: '1.5' is not an integer"));
    EXPECT_TRUE(log.Contains("Table/Table_LvExp.csv:4:1: level 2 is listed twice"));
    EXPECT_TRUE(log.Contains("Table/Table_UserName.csv:2: missing column NickName"));
    // Good rows load; a float cell whose text form is an integer reads in an integer column.
    std::vector<int> loaded;
    for (auto& [no, info] : tables->CharacterList) loaded.push_back(no);
    EXPECT_EQ(loaded, (std::vector<int>{1, 5}));
    EXPECT_EQ(tables->GetCharacterInfo(5)->UnlockLv, 2);
    // The reverse case: a plain 7 is accepted in a float column.
    EXPECT_EQ(tables->GetCharacterInfo(5)->AimUIScale, 7.0f);
    EXPECT_EQ(tables->GetGradeExp(2), 100);
    EXPECT_EQ(tables->LvExpList.size(), 3u);
}

TEST_F(TableManagerTest, PlayLevelFromExperience) {
    WriteFixture(content);
    Load();
    // A level is reached exactly at its threshold: 99 is still level 1 and 100 is level 2.
    // Experience beyond the last threshold stays at the top level, and a negative amount is below
    // level 1 and gives 0.
    const std::pair<int, int> cases[] = {{0, 1}, {99, 1}, {100, 2}, {249, 2}, {250, 3}, {100000, 3}, {-5, 0}};
    for (auto [exp, level] : cases) EXPECT_EQ(tables->GetPlayLevel(exp), level) << exp;
}

TEST_F(TableManagerTest, EnemyLineUpsAndNicknamesAreDrawnFromTheTables) {
    WriteFixture(content);
    Load();
    // A fixed seed makes the draws below repeat from run to run.
    engine::Random::Seed(7);
    std::set<int> seenAi;
    // Each call draws again, so over 50 calls both line-ups of this step should turn up.
    for (int i = 0; i < 50; ++i) seenAi.insert(tables->GetEnemyAllocInfo(1, 1)->AIIndex);
    EXPECT_EQ(seenAi, (std::set<int>{1, 2}));
    EXPECT_EQ(tables->GetEnemyAllocInfo(1, 3), nullptr);
    EXPECT_EQ(tables->GetEnemyAllocInfo(5, 1), nullptr);
    // The step has only two line-ups, so a batch of four must repeat some.
    const auto& batch = tables->GetEnemyAllocInfo(1, 1, 4);
    EXPECT_EQ(&batch, &tables->getListTemp);
    EXPECT_EQ(batch.size(), 4u);
    // Both calls fill the same list, so the second one changes what the first reference shows:
    // batch drops from four entries to one. A caller that wants to keep a batch must copy it.
    EXPECT_EQ(&tables->GetEnemyAllocInfo(1, 2, 1), &batch);
    EXPECT_EQ(batch.size(), 1u);
    EXPECT_EQ(tables->GetEnemyAllocInfoCount(), 2);

    std::set<std::string> allowed = {"ShadowFox", "shadowfox", "PixelKnight", "pixelknight"};
    int numbered = 0, plain = 0, lower = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string name = tables->GetNickName();
        if (name.rfind("Player", 0) == 0) {
            ASSERT_TRUE(std::regex_match(name, std::regex("Player\\d{7}"))) << name;
            // Skips the six letters of "Player". The number is padded to seven digits, so 100
            // reads as Player0000100.
            int n = std::stoi(name.substr(6));
            EXPECT_TRUE(n >= 100 && n <= 4999) << name;
            ++numbered;
        } else {
            // The first letter then sorts the name: capitals come before 'a' in ASCII, so
            // ShadowFox counts as plain and shadowfox as lower.
            ASSERT_TRUE(allowed.count(name)) << name;
            (name[0] >= 'a' ? lower : plain)++;
        }
    }
    // 3 in 10 numbered; of the rest 3 in 10 unchanged and 7 in 10 lower case.
    EXPECT_NEAR(numbered / 2000.0, 0.3, 0.05);
    // About 1400 names remain once the numbered ones are out. One standard deviation of this share
    // is then about 0.012, so 0.05 leaves a margin of four.
    EXPECT_NEAR(plain / double(plain + lower), 0.3, 0.05);
}

TEST_F(TableManagerTest, ShippedTablesLoadCleanly) {
    content.Write("placeholder", "");  // keep the temporary root, but read the real tables
    // The macro must expand to a string literal, since it is joined to "/content" at compile time.
    CSVReader::SetDataFolder(ARENA_SOURCE_DIR "/content");
    engine::LogCapture log;
    Load();
    // The folder is a static setting that outlives this manager, so it is changed back right after
    // the load.
    CSVReader::SetDataFolder("");
    EXPECT_EQ(finished, 1);
    // One failure for each problem, so a single run lists every bad row.
    for (auto& problem : tables->LoadProblems()) ADD_FAILURE() << problem.ToString();
    EXPECT_FALSE(log.Contains("no file"));
    // A lower bound lets fighters be added without touching this test, while the skill count is
    // exact.
    EXPECT_GE(tables->CharacterList.size(), 8u);
    EXPECT_EQ(tables->SkillList.size(), 16u);
}

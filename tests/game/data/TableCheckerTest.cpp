#include <gtest/gtest.h>

#include "game/data/CSVReader.h"
#include "game/data/TableChecker.h"
#include "tests/game/data/TableFixture.h"
#include "tests/support/FreshGame.h"

namespace {
class TableCheckerTest : public ::testing::Test {
protected:
    void TearDown() override {
        CSVReader::SetDataFolder("");
        CSVReader::SetTableFolder("");
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> out;
        for (auto& p : TableChecker::CheckAll()) out.push_back(p.ToString());
        return out;
    }
    FreshGame fresh;
    TempContent content;
};
}  // namespace

TEST_F(TableCheckerTest, ShippedTablesAreClean) {
    CSVReader::SetDataFolder(ARENA_SOURCE_DIR "/content");
    for (auto& line : Lines()) ADD_FAILURE() << line;
}

TEST_F(TableCheckerTest, TheFixtureIsCleanApartFromItsRepeatedFighter) {
    WriteFixture(content);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "Table/Table_CharacterList.csv:4:1: No 1 repeats line 2; the game keeps the first row"}));
}

TEST_F(TableCheckerTest, NamesFileLineAndColumnOfEachFault) {
    WriteFixture(content);
    auto table = [&](const std::string& name, const std::string& text) {
        content.Write("Table/" + name + ".csv", kBom + text);
    };
    std::filesystem::remove(content.dir / "Table/Table_UserName.csv");
    table("Table_CharacterList",
          "No,Name,WeaponNo,UnlockLv,UI,Sound,Desc,PriceType,Price,PriceDesc,AimUI,AimUIScale,IsDefault\n"
          "1,Dash,1,1,UI/P1,S1,D,12,0,1001,Aim1,1,1\n"
          "2,Boomer,2,3,UI/P2,S2,D,12,a lot,1002,Aim2,1.1,1\n");
    table("Table_CharacterAbilityPlay",
          "No,Lv,HP,Damage,MoveSpeed\n1,1,200,40,5\n1,3,212,41.5,5.25\n7,1,1,1,1\n");
    table("Table_SkillList", "No,Icon,Name,SelectDesc,Prob\n1,Skill01,2001,2101,80\n");
    table("Table_PlayLvExp", "Lv,Exp\n1,0\n2,100\n2,150\n\n3,250\n");
    table("Table_EnemyLv",
          "StageNo,Step,CharacterLv,PlayLv,AIIndex,Skill01,Skill01Lv,Skill02,Skill02Lv,Skill03,Skill03Lv,"
          "Skill04,"
          "Skill04Lv,Skill05,Skill05Lv,Skill06,Skill06Lv\n"
          "1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\n1,3,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\n"
          "4,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\n1,2,1,1,1,0,0,9,1,0,0,0,0,0,0,0,0\n");
    table(
        "Table_ChestList",
        "ChestStep,ChestNo,NeedKey,WaitTime,SelectCount,PickCount,AdsPickCount,Goods\n1,1,3,300,3,1,1,Wood\n"
        "2,8,4,600,3,1,1,Wood\n");
    table("Table_CardShopProductList",
          "ProductNo,Category,ItemType,Item,PriceType1,Price1,Amount1,PriceType2,Price2,Amount2,Goods,Name,"
          "Desc\n"
          "101,2,1,1,12,250,5,2,1,5,Pack,6101,7101\n102,2,1,5,12,250,5,2,1,5,Pack,6102,7102\n");
    std::vector<std::string> expected = {
        "Table/Table_UserName.csv: file not found",
        "Table/Table_PlayLvExp.csv:5: this line ends the table; 1 later line(s) from line 6 are never read",
        "Table/Table_CharacterList.csv:3:9: Price: 'a lot' is not an integer",
        "Table/Table_SkillList.csv:2: missing column Desc",
        "Table/Table_PlayLvExp.csv:4:1: level 2 is listed twice",
        "Table/Table_CharacterAbilityPlay.csv:4:1: No 7: no such fighter in Table_CharacterList",
        "Table/Table_SkillAbilityList.csv:4:1: No 2: no such skill in Table_SkillList",
        "Table/Table_ChestList.csv:3:2: ChestNo 8: no such reward list in Table_ChestRewardList",
        "Table/Table_EnemyLv.csv:4:1: StageNo 4: no such stage in Table_StageList",
        "Table/Table_EnemyLv.csv:5:8: Skill02 9: no such skill in Table_SkillList",
        "Table/Table_CharacterAbilityPlay.csv:3:2: Lv 3 is row 2 of No 1; levels are read by position",
        "Table/Table_EnemyLv.csv:3:2: Step 3: stage 1 has 2 steps",
        "Table/Table_CardShopProductList.csv:3:4: Item 5: no such fighter in Table_CharacterList",
    };
    std::vector<std::string> got = Lines();
    for (const std::string& want : expected) {
        bool found = false;
        for (const std::string& line : got) found = found || line.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << "missing: " << want;
    }
    EXPECT_EQ(got.size(), expected.size()) << [&] {
        std::string all;
        for (auto& l : got) all += l + "\n";
        return all;
    }();
}

TEST_F(TableCheckerTest, ReadsAFolderOfTableFiles) {
    WriteFixture(content);
    std::filesystem::rename(content.dir / "Table", content.dir / "copy");
    CSVReader::SetTableFolder(content.dir / "copy");
    EXPECT_EQ(Lines().size(), 1u);  // the fixture's repeated fighter only
}

TEST_F(TableCheckerTest, AFolderWhereATableShouldBeIsAMissingTable) {
    WriteFixture(content);
    std::filesystem::remove(content.dir / "Table/Table_SkillList.csv");
    std::filesystem::create_directory(content.dir / "Table/Table_SkillList.csv");
    std::vector<std::string> lines = Lines();
    bool reported = false;
    for (const std::string& line : lines)
        reported = reported || line.rfind("Table/Table_SkillList.csv: file not found", 0) == 0;
    EXPECT_TRUE(reported);
}

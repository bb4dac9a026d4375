/*
 * Runs the table checker over the shipped content, over a small fixture and over copies of that
 * fixture with faults put in, and compares the problems it prints. A test writes the fixture,
 * changes some files, points the reader at the folder where needed, and then collects the lines of
 * one CheckAll run. Since the folders are static settings of the reader, they are reset after each
 * test. The fixture has one problem of its own, a repeated fighter, which the tests either expect,
 * replace or filter out.
 */
#include <gtest/gtest.h>

#include "game/data/CSVReader.h"
#include "game/data/TableChecker.h"
#include "tests/game/data/TableFixture.h"
#include "tests/support/FreshGame.h"

namespace {
class TableCheckerTest : public ::testing::Test {
protected:
    // The folder settings belong to CSVReader and outlive the test object, so without this reset a
    // later test in the same process would read from a folder chosen here.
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
    // The two literals are joined at compile time, so ARENA_SOURCE_DIR must be defined as a string
    // literal.
    CSVReader::SetDataFolder(ARENA_SOURCE_DIR "/content");
    // One failure per problem, so a single run shows all that has to be mended in the tables.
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
    // Replaces a whole fixture file. The byte-order mark is added here because UTF-8 text without
    // it is read as EUC-KR.
    auto table = [&](const std::string& name, const std::string& text) {
        content.Write("Table/" + name + ".csv", kBom + text);
    };
    std::filesystem::remove(content.dir / "Table/Table_UserName.csv");
    // This version has no repeated fighter, so the fixture's own problem does not appear below.
    // Fighter 2 stays in the list although its price cannot be read, and is later reported for its
    // absent ability rows.
    table("Table_CharacterList",
          "No,Name,WeaponNo,UnlockLv,UI,Sound,Desc,PriceType,Price,PriceDesc,AimUI,AimUIScale,IsDefault\n"
          "1,Dash,1,1,UI/P1,S1,D,12,0,1001,Aim1,1,1\n"
          "2,Boomer,2,3,UI/P2,S2,D,12,a lot,1002,Aim2,1.1,1\n");
    // Fighter 1 jumps from level 1 to 3, fighter 7 is not in the list, and fighter 2 has no row:
    // three separate problems from one file.
    table("Table_CharacterAbilityPlay",
          "No,Lv,HP,Damage,MoveSpeed\n1,1,200,40,5\n1,3,212,41.5,5.25\n7,1,1,1,1\n");
    // Drops the Desc column and skill 2. The second change also strands the fixture's own row for
    // skill 2 in Table_SkillAbilityList.
    table("Table_SkillList", "No,Icon,Name,SelectDesc,Prob\n1,Skill01,2001,2101,80\n");
    table("Table_PlayLvExp", "Lv,Exp\n1,0\n2,100\n2,150\n\n3,250\n");
    // Leaves stage 2 without a line-up and adds a step 3 that stage 1 lacks, an unknown stage 4
    // and an unknown skill 9.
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
        "Table/Table_StageList.csv:4:1: stage 2 step 1 has no rival line-up in Table_EnemyLv",
        "Table/Table_CharacterList.csv:3:1: fighter 2 has no rows in Table_CharacterAbilityPlay",
    };
    std::vector<std::string> got = Lines();
    // Matches by prefix and in any order, so wording after the prefix and the order of the checks
    // may change without breaking this test.
    for (const std::string& want : expected) {
        bool found = false;
        for (const std::string& line : got) found = found || line.rfind(want, 0) == 0;
        EXPECT_TRUE(found) << "missing: " << want;
    }
    // The count catches problems beyond the expected ones. The lambda runs only when the
    // comparison fails, and then prints everything that was reported.
    EXPECT_EQ(got.size(), expected.size()) << [&] {
        std::string all;
        for (auto& l : got) all += l + "\n";
        return all;
    }();
}

TEST_F(TableCheckerTest, ReadsAFolderOfTableFiles) {
    WriteFixture(content);
    // With the folder renamed, nothing is left under the usual name Table. A single reported line
    // therefore proves that the tables were read from the copy, since otherwise each would be
    // missing.
    std::filesystem::rename(content.dir / "Table", content.dir / "copy");
    CSVReader::SetTableFolder(content.dir / "copy");
    EXPECT_EQ(Lines().size(), 1u);  // the fixture's repeated fighter only
}

TEST_F(TableCheckerTest, AFolderWhereATableShouldBeIsAMissingTable) {
    WriteFixture(content);
    std::filesystem::remove(content.dir / "Table/Table_SkillList.csv");
    // A path with the right name exists but is no file, so a check for mere existence would accept
    // it.
    std::filesystem::create_directory(content.dir / "Table/Table_SkillList.csv");
    std::vector<std::string> lines = Lines();
    bool reported = false;
    for (const std::string& line : lines)
        reported = reported || line.rfind("Table/Table_SkillList.csv: file not found", 0) == 0;
    EXPECT_TRUE(reported);
}

namespace {
// One change to a fixture file: the first FROM becomes TO; an empty FROM puts TO at the end;
// REMOVE deletes the file.
struct Edit {
    // The edits work on raw file text, so FROM must include \r\n where it spans lines, and it must
    // be long enough for its first match to be the intended place.
    std::string file, from, to;
    bool remove = false;
};
struct ContentCase {
    const char* name;
    std::vector<Edit> edits;
    std::vector<std::string> expected;  // the start of each line reported beyond the fixture's own
};

// Has to return void because ASSERT_NE returns from the function it stands in. A failed match
// therefore ends only this edit, and the calling test goes on.
void Apply(TempContent& content, const Edit& edit) {
    const std::filesystem::path path = content.dir / edit.file;
    if (edit.remove) {
        std::filesystem::remove(path);
        return;
    }
    // An absent file counts as empty text, so an edit that appends can also create a file.
    std::string text = engine::ReadFile(path).value_or("");
    if (edit.from.empty()) {
        text += edit.to;
    } else {
        const size_t at = text.find(edit.from);
        ASSERT_NE(at, std::string::npos) << edit.file << " has no '" << edit.from << "'";
        text.replace(at, edit.from.size(), edit.to);
    }
    content.Write(edit.file, text);
}
}  // namespace

TEST_F(TableCheckerTest, ContentRulesNameTheRowToFix) {
    const std::string enemies = "Table/Table_EnemyLv.csv";
    // Each case breaks one rule and expects just the problems it causes. Stage steps are counted
    // by a stage's rows, so a third row for stage 1 makes step 3. Chest steps are compared in
    // sorted order: turning step 1 into 4 leaves 2, 3, 4, so step 2 is blamed for the gap. Brain
    // numbers count from 1, which makes 0 as wrong as 3 in a list of two. Deleting all upgrade
    // rows of fighter 2 gives one line and not a limit of zero levels for each rival.
    const ContentCase cases[] = {
        {"step without line-up",
         {{"Table/Table_StageList.csv", "", "1,Meadow,S1,1,4,9,1\r\n"}},
         {"Table/Table_StageList.csv:5:1: stage 1 step 3 has no rival line-up in Table_EnemyLv"}},
        {"grade experience that stalls",
         {{"Table/Table_LvExp.csv", "3,300", "3,100"}},
         {"Table/Table_LvExp.csv:4:2: Exp 100 does not rise above line 3 (100); experience is cumulative"}},
        {"grade experience that falls",
         {{"Table/Table_LvExp.csv", "3,300", "3,90"}},
         {"Table/Table_LvExp.csv:4:2: Exp 90 does not rise above line 3 (100)"}},
        {"first in-match level above 0",
         {{"Table/Table_PlayLvExp.csv", "Lv,Exp\r\n1,0", "Lv,Exp\r\n1,10"}},
         {"Table/Table_PlayLvExp.csv:2:2: Exp 10: the first level must need 0 experience"}},
        {"skill text missing",
         {{"Table/Table_SkillList.csv", "2202,", "2209,"}},
         {"Table/Table_SkillList.csv:3:5: Desc 2209: no such text id in Table_Language"}},
        {"card pack name missing",
         {{"Table/Table_CardShopProductList.csv", "6102", "6109"}},
         {"Table/Table_CardShopProductList.csv:3:12: Name 6109: no such text id in Table_Language"}},
        {"unlock text missing",
         {{"Table/Table_CharacterList.csv", "1002", "1007"}},
         {"Table/Table_CharacterList.csv:3:10: PriceDesc 1007: no such text id in Table_Language"}},
        {"rival fighter level beyond the upgrades",
         {{enemies, "1,2,3,2,1,", "1,2,4,2,1,"}},
         {"Table/Table_EnemyLv.csv:4:3: CharacterLv 4: fighter 1 has 3 levels in Table_CharacterAbility"}},
        {"rival fighter level 0",
         {{enemies, "1,2,3,2,1,", "1,2,0,2,1,"}},
         {"Table/Table_EnemyLv.csv:4:3: CharacterLv 0: levels count from 1"}},
        {"rival in-match level beyond the table",
         {{enemies, "1,2,3,2,1,", "1,2,3,3,1,"}},
         {"Table/Table_EnemyLv.csv:4:4: PlayLv 3: fighter 1 has 2 levels in Table_CharacterAbilityPlay"}},
        {"fighter without upgrade rows bounds nothing",
         {{"Table/Table_CharacterAbility.csv",
           "2,1,12,0,0,3,300,30,4,10,1\r\n2,2,12,100,2,3,320,32,4,11,1\r\n"
           "2,3,12,200,4,3,340,34,4,12,1\r\n",
           ""}},
         {"Table/Table_CharacterList.csv:3:1: fighter 2 has no rows in Table_CharacterAbility"}},
        {"rival skill level beyond the skill's rows",
         {{enemies, "1,1,2,1,2,1,2,", "1,1,2,1,2,1,3,"}},
         {"Table/Table_EnemyLv.csv:3:7: Skill01Lv 3: skill 1 has 2 levels in Table_SkillAbilityList"}},
        {"rival skill at level 0",
         {{enemies, "0,0,2,1\r\n", "0,0,2,0\r\n"}},
         {"Table/Table_EnemyLv.csv:3:17: Skill06Lv 0: levels count from 1"}},
        {"gap in the chest steps",
         {{"Table/Table_ChestList.csv", "3,2,5,900", "5,2,5,900"}},
         {"Table/Table_ChestList.csv:4:1: ChestStep 5 follows a gap: steps 3-4 missing"}},
        {"chest cycle without step 1",
         {{"Table/Table_ChestList.csv", "1,1,3,300", "4,1,3,300"}},
         {"Table/Table_ChestList.csv:3:1: ChestStep 2 follows a gap: step 1 missing"}},
        {"rival brain past the list",
         {{enemies, "2,1,1,1,1,", "2,1,1,1,3,"}},
         {"Table/Table_EnemyLv.csv:5:5: AIIndex 3: no AI template; scenes/main.json lists 2 rival brains"}},
        {"rival brain 0",
         {{enemies, "2,1,1,1,1,", "2,1,1,1,0,"}},
         {"Table/Table_EnemyLv.csv:5:5: AIIndex 0: no AI template"}},
        {"NPC brain past the list",
         {{"templates/stages/Arena_Test.json", "\"AINo\": 1", "\"AINo\": 2"}},
         {"templates/stages/Arena_Test.json:2:62: AINo 2: no AI template; scenes/main.json lists 1 NPC "
          "brains"}},
        {"NPC brain number too large to read",
         {{"templates/stages/Arena_Test.json", "\"AINo\": 1", "\"AINo\": 99999999999"}},
         {"templates/stages/Arena_Test.json:2:62: AINo: not a whole number the game can read"}},
        {"listed brain without its template",
         {{"templates/ai/AI_Fast.json", "", "", true}},
         {"scenes/main.json:2:31: AIConfig.AIPlayerList entry 2 'AI_Fast': no such template under templates/ "
          "(AIIndex 2 is used 1 time(s))"}},
        {"no main scene to read the brains from",
         {{"scenes/main.json", "", "", true}},
         {"scenes/main.json: file not found"}},
        {"UTF-8 table without its byte-order mark",
         {{"Table/Table_CharacterList.csv", kBom, ""}, {"Table/Table_CharacterList.csv", "Dash", "대시"}},
         {"Table/Table_CharacterList.csv:2:2: warning: UTF-8 text without the byte-order mark"}},
        {"EUC-KR table without a mark is fine",
         {{"Table/Table_CharacterList.csv", kBom, ""},
          {"Table/Table_CharacterList.csv", "Dash", "\xB4\xEB\xBD\xC3"}},
         {}},
        {"ASCII table without a mark is fine", {{"Table/Table_CharacterList.csv", kBom, ""}}, {}},
    };
    // This prefix marks the problem that the unedited fixture already has; it is filtered out so
    // that the cases list only what their edits add.
    const std::string fixtureOwn = "Table/Table_CharacterList.csv:4:1: No 1 repeats line 2";
    for (const ContentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the edits of one from reaching the next.
        TempContent local;
        WriteFixture(local);
        // Edits run in order, each on the result of the one before; the byte-order mark cases rely
        // on this to change the same file twice.
        for (const Edit& edit : c.edits) Apply(local, edit);
        // The setting must follow the new folder each time round, because the folder of the
        // previous case is gone once its TempContent is destroyed.
        CSVReader::SetDataFolder(local.dir);
        std::vector<std::string> got;
        for (const std::string& line : Lines())
            if (line.rfind(fixtureOwn, 0) != 0) got.push_back(line);
        std::string all;
        for (const std::string& line : got) all += line + "\n";
        // Stops on a wrong count, as the loop below indexes both lists together. Unlike the test
        // of many faults above, this one compares the order too.
        ASSERT_EQ(got.size(), c.expected.size()) << all;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].rfind(c.expected[i], 0), 0u) << all;
    }
}

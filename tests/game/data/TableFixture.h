/*
 * Writes a small set of tables, scene files and AI templates whose references to each other fit,
 * apart from one repeated fighter that is there on purpose. Tests change one part and expect just
 * the problems that follow, with exact line and column numbers. Adding, removing or reordering
 * rows, or even changing the spacing in the JSON, therefore shifts the positions that those tests
 * expect.
 */
#pragma once
#include <string>

#include "tests/support/TempContent.h"

// The UTF-8 byte-order mark. It is a plain pointer, so one side of a + with it must be a
// std::string.
inline const char* kBom = "\xEF\xBB\xBF";

// A small, complete set of tables; tests overwrite single files to show a fault.
inline void WriteFixture(TempContent& content) {
    auto table = [&](const std::string& name, const std::string& text) {
        content.Write("Table/" + name + ".csv", kBom + text);
    };
    table("Table_CharacterList",
          "No,Name,WeaponNo,UnlockLv,UI,Sound,Desc,PriceType,Price,PriceDesc,AimUI,AimUIScale,IsDefault\r\n"
          "1,Dash,1,1,UI/P1,S1,\"Quick, light\",12,0,1001,Aim1,1,1\r\n"
          "2,Boomer,2,3,UI/P2,S2,Heavy,12,1200,1002,Aim2,1.1,1\r\n"
          "1,Duplicate,9,9,UI/P9,S9,Dup,12,0,1009,Aim9,1,1\r\n");
    // Each fighter has three levels here and two in the next table. These counts are the upper
    // limits for CharacterLv and PlayLv in the rival line-ups, so a rival at level 4 or in-match
    // level 3 is out of range.
    table("Table_CharacterAbility",
          "No,Lv,PriceType,Price,UpgradeNeedAmount,PlayRespawnTime,HP,Damage,MoveSpeed,DieHPBonus,"
          "DieDamageBonus\r\n"
          "1,1,12,0,0,3,200,40,5,10,1\r\n1,2,12,100,2,3,216,43,5,11,1\r\n1,3,12,200,4,3,230,45.5,5.1,12,1\r\n"
          "2,1,12,0,0,3,300,30,4,10,1\r\n2,2,12,100,2,3,320,32,4,11,1\r\n2,3,12,200,4,3,340,34,4,12,1\r\n");
    table(
        "Table_CharacterAbilityPlay",
        "No,Lv,HP,Damage,MoveSpeed\r\n1,1,200,40,5\r\n1,2,212,41.5,5.25\r\n2,1,300,30,4\r\n2,2,318,31,4\r\n");
    table("Table_SkillList",
          "No,Icon,Name,SelectDesc,Desc,Prob\r\n1,Skill01,2001,2101,2201,80\r\n2,Skill02,2002,2102,2202,"
          "60\r\n");
    // Skill 1 has two levels and skill 2 has one, which bounds the skill levels rivals may use.
    table("Table_SkillAbilityList",
          "No,Lv,AbilityValue01,AbilityValue02\r\n1,1,115,0\r\n1,2,130,0\r\n2,1,1.5,2\r\n");
    table("Table_LvExp", "Lv,Exp\r\n1,0\r\n2,100\r\n3,300\r\n");
    table("Table_UserName", "NickName\r\nShadowFox\r\nPixelKnight\r\n");
    // Covers each step of the stage list: stage 1 step 1 with two rivals, stage 1 step 2 and stage
    // 2 step 1 with one each. The second rival is the only one using AIIndex 2, and it carries
    // skills in the first and last slots.
    table("Table_EnemyLv",
          "StageNo,Step,CharacterLv,PlayLv,AIIndex,Skill01,Skill01Lv,Skill02,Skill02Lv,Skill03,Skill03Lv,"
          "Skill04,"
          "Skill04Lv,Skill05,Skill05Lv,Skill06,Skill06Lv\r\n"
          "1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\r\n1,1,2,1,2,1,2,0,0,0,0,0,0,0,0,2,1\r\n1,2,3,2,1,0,0,0,0,0,0,0,"
          "0,0,0,0,0\r\n2,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
    // Steps run 1, 2, 3 without a gap. Steps 1 and 2 share chest 1, so a chest number may repeat
    // while a step may not be skipped.
    table("Table_ChestList",
          "ChestStep,ChestNo,NeedKey,WaitTime,SelectCount,PickCount,AdsPickCount,Goods\r\n"
          "1,1,3,300,3,1,1,Wood\r\n2,1,4,600,3,1,1,Wood\r\n3,2,5,900,4,2,1,Iron\r\n");
    table("Table_ChestRewardList",
          "ChestNo,ItemType,Item,Amount,Prob,Goods\r\n1,1,0,3,10,Card\r\n1,12,0,100,5,Gold\r\n2,12,0,500,1,"
          "Gold\r\n");
    table("Table_ShopProductList",
          "ProductNo,ProductCategory,ProductCodeGoogle,ProductCodeApple,Price,ItemType,Amount,BonusAmount,"
          "Goods,Name,Desc\r\n"
          "1,12,g1,a1,0.99,12,1000,0,Gold1,5001,5101\r\n");
    table("Table_CardShopProductList",
          "ProductNo,Category,ItemType,Item,PriceType1,Price1,Amount1,PriceType2,Price2,Amount2,Goods,Name,"
          "Desc\r\n"
          "101,2,1,1,12,250,5,2,1,5,Pack,6101,7101\r\n102,2,1,2,12,250,5,2,1,5,Pack,6102,7102\r\n");
    // The two rows of stage 1 are its steps 1 and 2; the step number comes from the row's place,
    // not from a column.
    table("Table_StageList",
          "StageNo,Name,IMG,MapIndex,EnemyCount,TotalEnemyCount,IsOpen\r\n"
          "1,Meadow,S1,1,4,6,1\r\n1,Meadow,S1,1,4,8,1\r\n2,Desert,S2,2,5,9,0\r\n");
    table("Table_PlayLvExp", "Lv,Exp\r\n1,0\r\n2,100\r\n3,250\r\n");
    // Every text the other tables name, and the brains the line-ups and the arena's NPC pick.
    std::string words;
    // Tests switch references to 1007, 2209 and 6109 to provoke a missing text, so these ids must
    // stay out of this list.
    for (int id : {1001, 1002, 1009, 2001, 2002, 2101, 2102, 2201, 2202, 5001, 5101, 6101, 6102, 7101, 7102})
        words += std::to_string(id) + ",말,26,Word,26,,,,,,,,,,,,,,,,,,\r\n";
    // Row 52 holds the awkward cells: a backslash and n that stand for a line break, a font entry
    // that is not a number, and a quoted comma.
    content.Write("Table/Table_Language.csv",
                  kBom +
                      std::string("ID,KOR,KOR_Font,ENG,ENG_Font,FR,FR_Font,ES,ES_Font,DE,DE_Font,ZH-chs,"
                                  "ZH-chs_Font,RU,RU_Font,JA,JA_Font,AR-XA,AR-XA_Font,VI,VI_Font,ZH-cht,"
                                  "ZH-cht_Font\r\n"
                                  "51,확인,30,OK,,,,,,,,,,,,,,,,,,,\r\n"
                                  "52,\"줄\\n바꿈\",x,\"Line, two\",28,,,,,,,,,,,,,,,,,,\r\n") +
                      words);
    content.Write("scenes/main.json",
                  "{\"name\": \"Main\", \"children\": [{\"name\": \"AI\", \"components\": [{\"AIConfig\": {\n"
                  "  \"AIPlayerList\": [\"AI_Slow\", \"AI_Fast\"],\n"
                  "  \"AINPCList\": [\"AI_Guard\"]}}]}]}\n");
    for (const char* brain : {"AI_Slow", "AI_Fast", "AI_Guard"})
        content.Write(std::string("templates/ai/") + brain + ".json",
                      "{\"name\": \"" + std::string(brain) + "\"}");
    content.Write("templates/stages/Arena_Test.json",
                  "{\"name\": \"Arena_Test\", \"children\": [\n"
                  "  {\"name\": \"Golem\", \"components\": [{\"NPCCharacter\": {\"AINo\": 1}}]}]}\n");
}

#pragma once
#include <array>
#include <string>

#include "game/data/TableTypes.h"

// The typed records of the designer tables; each field is filled from the column of the same
// name (see the loaders in TableManager). Records are shared and read-only once loaded.

// One fighter (Table_CharacterList).
struct TableCharacterInfo {
    int No = 0;
    std::string Name;
    int WeaponNo = 0;
    int UnlockLv = 0;  // profile grade that unlocks the fighter; 1 with isDefault 1 = owned from the start
    std::string UI;    // portrait sprite
    std::string Sound;
    std::string Desc;
    ItemPriceType PriceType{};
    int Price = 0;  // gold, number of ads, or login days, after PriceType
    int PriceDesc = 0;
    std::string AimUI;
    float AimUIScale = 0;
    int isDefault = 0;  // column IsDefault: 1 = part of the normal roster
};

// One fighter at one upgrade level (Table_CharacterAbility).
struct TableCharacterAbilityInfo {
    int No = 0;
    int Lv = 0;
    ItemPriceType PriceType{};  // currency of the upgrade to the next level
    int Price = 0;
    int upgradeNeedAmount = 0;  // cards needed for that upgrade
    int PlayRespawnTime = 0;
    float hp = 0;
    float damage = 0;
    float moveSpeed = 0;
    float dieHPBonus = 0;
    float dieDamageBonus = 0;
};

// One fighter at one in-match level (Table_CharacterAbilityPlay); the add… fields are this row's
// stats minus the previous row's of the same fighter, 0 on its first row.
struct TableCharacterAbilityPlayInfo {
    int No = 0;
    int Lv = 0;
    float hp = 0;
    float damage = 0;
    float moveSpeed = 0;
    float addHp = 0;
    float addDamage = 0;
    float addMoveSpeed = 0;
};

// One skill (Table_SkillList); Name, SelectDesc and Desc are text ids of the language table.
struct TableSkillInfo {
    SkillType skillNo{};
    std::string Icon;
    int Name = 0;
    int SelectDesc = 0;
    int Desc = 0;
    int Prob = 0;  // weight when level-up choices are drawn
};

// One skill at one level (Table_SkillAbilityList).
struct TableSkillAbilityInfo {
    SkillType skillNo{};
    int Lv = 0;
    float AbilityValue01 = 0;
    float AbilityValue02 = 0;
};

// One candidate rival for a stage step (Table_EnemyLv); also describes the player's fighter in
// a match. Skill number 0 is an empty slot.
struct TableCharacterEnemyInfo {
    int StageNo = 0;
    int Step = 0;
    int CharacterLv = 0;
    int PlayLv = 0;
    int AIIndex = 0;
    std::array<int, 6> Skill{};
    std::array<int, 6> SkillLv{};
};

// One step of the chest sequence (Table_ChestList), keyed by chestStep.
struct TableChestInfo {
    int chestStep = 0;
    int chestNo = 0;  // reward list to draw from
    int needKey = 0;
    int waitTime = 0;  // seconds the chest stays closed after the previous opening
    int selectCount = 0;
    int pickCount = 0;
    int adsPickCount = 0;
    std::string goods;
};

// One possible reward of a chest (Table_ChestRewardList).
struct TableChestRewardInfo {
    int chestNo = 0;
    RewardItemType itemType{};
    int item = 0;
    int amount = 0;
    int prob = 0;
    std::string goods;
};

// One store product (Table_ShopProductList).
struct TableShopInfo {
    int ProductNo = 0;
    int ProductCategory = 0;  // the gold shop lists category 12
    std::string ProductCodeGoogle;
    std::string ProductCodeApple;
    float Price = 0;
    int ItemType = 0;
    int Amount = 0;
    int BonusAmount = 0;
    std::string Goods;
    int Name = 0;
    int Desc = 0;
};

// One card-shop product (Table_CardShopProductList).
struct TableChestShopInfo {
    int ProductNo = 0;
    int Category = 0;  // 2 = fighter cards
    RewardItemType ItemType{};
    int Item = 0;  // fighter number
    ItemPriceType PriceType1{};
    int Price1 = 0;
    int Amount1 = 0;
    ItemPriceType PriceType2{};
    int Price2 = 0;
    int Amount2 = 0;
    std::string Goods;
    int Name = 0;
    int Desc = 0;
};

// One step of one stage (Table_StageList); the step is the row's position within its stage.
struct TableStageInfo {
    int StageNo = 0;
    std::string Name;
    std::string IMG;
    int MapIndex = 0;
    int EnemyCount = 0;       // fighters at the start, the player included
    int TotalEnemyCount = 0;  // fighters over the whole match
    int IsOpen = 0;           // 1 = playable, else "coming soon"
};

struct LanguageInfo {
    std::string Text;
    int FontSize = 0;
};

// One text id in every language (Table_Language); Data is indexed by LanguageType and the
// further languages of the table.
struct LanguageData {
    static constexpr int kLanguageCount = 11;
    int ID = 0;
    std::array<LanguageInfo, kLanguageCount> Data{};
};

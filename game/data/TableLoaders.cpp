// The fifteen table loaders: each turns its rows into records and files them. A row with a
// missing column or a cell of the wrong type is skipped (ReadTable logs why); ReadRows walks the rows.
#include <string>

#include "game/data/TableCells.h"
#include "game/data/TableManager.h"

namespace {
// Moves the record into a shared const one. Callers pass a key such as info.No in the same
// statement that moves info; this works because moving a struct leaves its int and enum members as
// they were. A string member could not serve as key that way.
template <class T>
std::shared_ptr<const T> Share(T record) {
    return std::make_shared<const T>(std::move(record));
}
}  // namespace

void TableManager::LoadCharacterListTable() {
    ReadRows("Table/Table_CharacterList", [this](TableCells& c) {
        TableCharacterInfo info;
        info.No = c.Int("No");
        info.Name = c.Text("Name");
        info.WeaponNo = c.Int("WeaponNo");
        info.UnlockLv = c.Int("UnlockLv");
        info.UI = c.Text("UI");
        info.Sound = c.Text("Sound");
        info.Desc = c.Text("Desc");
        info.PriceType = c.Enum<ItemPriceType>("PriceType");
        info.Price = c.Int("Price");
        info.PriceDesc = c.Int("PriceDesc");
        info.AimUI = c.Text("AimUI");
        info.AimUIScale = c.Float("AimUIScale");
        info.isDefault = c.Int("IsDefault");
        // The cells above are read without a check after each one; this single check keeps a
        // half-filled record out of the list.
        if (c.ok()) CharacterList.TryAdd(info.No, Share(std::move(info)));
    });
}

// Appends each row to its fighter's list. Lv is stored but does not place the row:
// GetCharacterAbilityInfo picks by position, so a fighter's rows must stand in level order,
// starting with level 1.
void TableManager::LoadCharacterAbilityListTable() {
    ReadRows("Table/Table_CharacterAbility", [this](TableCells& c) {
        TableCharacterAbilityInfo info;
        info.No = c.Int("No");
        info.Lv = c.Int("Lv");
        info.PriceType = c.Enum<ItemPriceType>("PriceType");
        info.Price = c.Int("Price");
        info.upgradeNeedAmount = c.Int("UpgradeNeedAmount");
        info.PlayRespawnTime = c.Int("PlayRespawnTime");
        info.hp = c.Float("HP");
        info.damage = c.Float("Damage");
        info.moveSpeed = c.Float("MoveSpeed");
        info.dieHPBonus = c.Float("DieHPBonus");
        info.dieDamageBonus = c.Float("DieDamageBonus");
        if (c.ok()) CharacterAbilityList[info.No].push_back(Share(std::move(info)));
    });
}

// Files the in-match stats and derives the gain over the fighter's previous row. HP 100 followed
// by HP 120 gives the second record addHp 20, while the first keeps 0.
void TableManager::LoadCharacterAbilityPlayListTable() {
    ReadRows("Table/Table_CharacterAbilityPlay", [this](TableCells& c) {
        TableCharacterAbilityPlayInfo info;
        info.No = c.Int("No");
        info.Lv = c.Int("Lv");
        info.hp = c.Float("HP");
        info.damage = c.Float("Damage");
        info.moveSpeed = c.Float("MoveSpeed");
        // Leaves before the map is touched, since the lookup below creates a list for a number it
        // has not seen; a bad row must not leave an empty one behind.
        if (!c.ok()) return;
        auto& list = CharacterAbilityPlayList[info.No];
        if (!list.empty()) {
            // This is the last row filed for the same fighter, so rows of different fighters may
            // alternate in the file. After a skipped row the gain spans the gap: 100, skipped, 150
            // gives 50.
            const TableCharacterAbilityPlayInfo& previous = *list.back();
            info.addHp = info.hp - previous.hp;
            info.addDamage = info.damage - previous.damage;
            info.addMoveSpeed = info.moveSpeed - previous.moveSpeed;
        }
        list.push_back(Share(std::move(info)));
    });
}

void TableManager::LoadSkillListTable() {
    ReadRows(
        "Table/Table_SkillList",
        [this](TableCells& c) {
            TableSkillInfo info;
            info.skillNo = c.Enum<SkillType>("No");
            info.Icon = c.Text("Icon");
            info.Name = c.Int("Name");
            info.SelectDesc = c.Int("SelectDesc");
            info.Desc = c.Int("Desc");
            info.Prob = c.Int("Prob");
            if (c.ok()) SkillList.TryAdd(info.skillNo, Share(std::move(info)));
        },
        [this](size_t filed) {
            // Runs once after the row loop, so the rebuild sees the whole skill list. The count is
            // of rows read, skipped ones included, and a missing table never gets here. When the
            // reader answers at once, the first load has not yet filled SkillAbilityList at this
            // point, because that table comes next in LoadOrder.
            if (filed > 0 && InitAllSkillList) InitAllSkillList();
        });
}

// Levels work as for the fighters: the n-th row of a skill answers for level n in
// GetSkillAbilityInfo, whatever its Lv cell says.
void TableManager::LoadSkillAbilityListTable() {
    ReadRows("Table/Table_SkillAbilityList", [this](TableCells& c) {
        TableSkillAbilityInfo info;
        info.skillNo = c.Enum<SkillType>("No");
        info.Lv = c.Int("Lv");
        info.AbilityValue01 = c.Float("AbilityValue01");
        info.AbilityValue02 = c.Float("AbilityValue02");
        if (c.ok()) SkillAbilityList[info.skillNo].push_back(Share(std::move(info)));
    });
}

namespace {
// Lv, Exp tables: each level once; a repeated level is a bad row.
void FileLevelRow(TableCells& c, engine::OrderedMap<int, int>& table) {
    int lv = c.Int("Lv");
    int exp = c.Int("Exp");
    if (!c.ok()) return;
    // Looked up before adding so that the repeat is reported against the Lv column. The earlier
    // row wins: with levels 1, 2, 2 the experience of the first 2 stays.
    if (table.Contains(lv)) {
        c.Fail("Lv", "level " + std::to_string(lv) + " is listed twice");
        return;
    }
    table.TryAdd(lv, exp);
}
}  // namespace

void TableManager::LoadLvExpTable() {
    ReadRows("Table/Table_LvExp", [this](TableCells& c) { FileLevelRow(c, LvExpList); });
}

// Row order matters here: GetPlayLevel walks this list from the front and stops at the first
// requirement above the given experience.
void TableManager::LoadPlayLvExpTable() {
    ReadRows("Table/Table_PlayLvExp", [this](TableCells& c) { FileLevelRow(c, PlayLvExpList); });
}

void TableManager::LoadUserNickNameTable() {
    ReadRows("Table/Table_UserName", [this](TableCells& c) {
        std::string name = c.Text("NickName");
        // Repeats are kept, so a name listed twice fills two of the indexes GetNickName draws
        // from.
        if (c.ok()) UserNickNameList.push_back(std::move(name));
    });
}

void TableManager::LoadEnemyLvListTable() {
    ReadRows("Table/Table_EnemyLv", [this](TableCells& c) {
        TableCharacterEnemyInfo info;
        info.StageNo = c.Int("StageNo");
        info.Step = c.Int("Step");
        info.CharacterLv = c.Int("CharacterLv");
        info.PlayLv = c.Int("PlayLv");
        info.AIIndex = c.Int("AIIndex");
        // Builds the column names from the slot number: i = 1 reads Skill01 and Skill01Lv into
        // index 0, i = 6 reads Skill06 and Skill06Lv into index 5. The bound has to match the size
        // of the two arrays in the record.
        for (int i = 1; i <= 6; ++i) {
            std::string skill = "Skill0" + std::to_string(i);
            info.Skill[static_cast<size_t>(i - 1)] = c.Int(skill);
            info.SkillLv[static_cast<size_t>(i - 1)] = c.Int(skill + "Lv");
        }
        // Rows with the same stage and step gather in one list; they are the alternatives
        // GetEnemyAllocInfo draws from.
        if (c.ok()) EnemyAllocList[info.StageNo][info.Step].push_back(Share(std::move(info)));
    });
}

void TableManager::LoadChestTable() {
    ReadRows("Table/Table_ChestList", [this](TableCells& c) {
        TableChestInfo info;
        info.chestStep = c.Int("ChestStep");
        info.chestNo = c.Int("ChestNo");
        info.needKey = c.Int("NeedKey");
        info.waitTime = c.Int("WaitTime");
        info.selectCount = c.Int("SelectCount");
        info.pickCount = c.Int("PickCount");
        info.adsPickCount = c.Int("AdsPickCount");
        info.goods = c.Text("Goods");
        // The key is the step, not the chest number, so several steps may share one chestNo and
        // with it one reward list.
        if (c.ok()) ChestList.TryAdd(info.chestStep, Share(std::move(info)));
    });
}

void TableManager::LoadChestRewardTable() {
    ReadRows("Table/Table_ChestRewardList", [this](TableCells& c) {
        TableChestRewardInfo info;
        info.chestNo = c.Int("ChestNo");
        info.itemType = c.Enum<RewardItemType>("ItemType");
        info.item = c.Int("Item");
        info.amount = c.Int("Amount");
        info.prob = c.Int("Prob");
        info.goods = c.Text("Goods");
        // All rows of one chest number form the pool that OpenChest hands to the draw.
        if (c.ok()) ChestRewardList[info.chestNo].push_back(Share(std::move(info)));
    });
}

// Price is a fractional number and ItemType a plain int here, unlike in the card shop's records,
// where prices are whole and ItemType is a RewardItemType.
void TableManager::LoadShopProductList() {
    ReadRows("Table/Table_ShopProductList", [this](TableCells& c) {
        TableShopInfo info;
        info.ProductNo = c.Int("ProductNo");
        info.ProductCategory = c.Int("ProductCategory");
        info.ProductCodeGoogle = c.Text("ProductCodeGoogle");
        info.ProductCodeApple = c.Text("ProductCodeApple");
        info.Price = c.Float("Price");
        info.ItemType = c.Int("ItemType");
        info.Amount = c.Int("Amount");
        info.BonusAmount = c.Int("BonusAmount");
        info.Goods = c.Text("Goods");
        info.Name = c.Int("Name");
        info.Desc = c.Int("Desc");
        if (c.ok()) ShopProductList.TryAdd(info.ProductNo, Share(std::move(info)));
    });
}

// Each product carries two offers, each with its own price type, price and amount. They stand or
// fall together: a bad cell in either one drops the product.
void TableManager::LoadChestShopProductList() {
    ReadRows("Table/Table_CardShopProductList", [this](TableCells& c) {
        TableChestShopInfo info;
        info.ProductNo = c.Int("ProductNo");
        info.Category = c.Int("Category");
        info.ItemType = c.Enum<RewardItemType>("ItemType");
        info.Item = c.Int("Item");
        info.PriceType1 = c.Enum<ItemPriceType>("PriceType1");
        info.Price1 = c.Int("Price1");
        info.Amount1 = c.Int("Amount1");
        info.PriceType2 = c.Enum<ItemPriceType>("PriceType2");
        info.Price2 = c.Int("Price2");
        info.Amount2 = c.Int("Amount2");
        info.Goods = c.Text("Goods");
        info.Name = c.Int("Name");
        info.Desc = c.Int("Desc");
        if (c.ok()) ChestShopProductList.TryAdd(info.ProductNo, Share(std::move(info)));
    });
}

// The table has no step column; a row's place among the rows of its stage is its step. Three rows
// for stage 5 become steps 1, 2 and 3. Putting a row between them moves the later steps up by one,
// and the Step cells of Table_EnemyLv have to follow.
void TableManager::LoadStageList() {
    ReadRows("Table/Table_StageList", [this](TableCells& c) {
        TableStageInfo info;
        info.StageNo = c.Int("StageNo");
        info.Name = c.Text("Name");
        info.IMG = c.Text("IMG");
        info.MapIndex = c.Int("MapIndex");
        info.EnemyCount = c.Int("EnemyCount");
        info.TotalEnemyCount = c.Int("TotalEnemyCount");
        info.IsOpen = c.Int("IsOpen");
        if (c.ok()) StageList[info.StageNo].push_back(Share(std::move(info)));
    });
}

void TableManager::LoadLanguageTable() {
    // The order here is the index into Data, which GetLanguageWord takes straight from
    // LanguageType, so the two must agree. The array's size comes from kLanguageCount: raising
    // that without adding a name would leave a null pointer, from which the string below cannot be
    // built.
    static const char* const kColumns[LanguageData::kLanguageCount] = {
        "KOR", "ENG", "FR", "ES", "DE", "ZH-chs", "RU", "JA", "AR-XA", "VI", "ZH-cht"};
    ReadRows("Table/Table_Language", [this](TableCells& c) {
        LanguageData data;
        data.ID = c.Int("ID");
        for (int i = 0; i < LanguageData::kLanguageCount; ++i) {
            // Each language has two columns, for instance KOR for the text and KOR_Font for its
            // size.
            std::string column = kColumns[i];
            data.Data[static_cast<size_t>(i)].Text = c.Text(column);
            data.Data[static_cast<size_t>(i)].FontSize = c.LenientInt(column + "_Font");
        }
        // One row holds a text in all languages, so a cell that fails in one of them drops the id
        // for every language, and GetLanguageWord then returns null for it.
        if (c.ok()) LanguageList.TryAdd(data.ID, Share(std::move(data)));
    });
}

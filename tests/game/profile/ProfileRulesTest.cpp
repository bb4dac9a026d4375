/*
 * Checks the rules by which a profile changes: spending, grades, fighters, login days, card
 * offers, settings and reset. Tests act through a manager that has already loaded a new profile,
 * then compare its memory with what Stored decodes from the preferences, which shows whether a
 * call also saved. The tables start empty, so the rows a test adds decide its result. Init is left
 * to the test that needs it, because it grants fighters and counts days.
 */
#include "engine/core/Random.h"
#include "game/profile/ProfileJson.h"
#include "tests/game/profile/ProfileFixture.h"

namespace {
class ProfileRulesTest : public ProfileTest {
protected:
    // The base must run first: Load needs the store, keys and clock that it installs.
    void SetUp() override {
        ProfileTest::SetUp();
        m = UserDataManager::GetOrCreate();
        m->Load();
    }
    // What the store holds, decoded.
    UserData Stored() { return ProfileJson::ReadUserData(StoredJson()).value_or(UserData()); }
    // Belongs to the first start; after Restart the tests go on with the pointer it returns.
    UserDataManager* m = nullptr;
};
}  // namespace

TEST_F(ProfileRulesTest, CurrenciesSpendOnlyWhatIsHeld) {
    EXPECT_EQ(m->AddGold(10), 10);
    EXPECT_TRUE(m->UseGold(10));
    EXPECT_EQ(m->GetGold(), 0);
    m->AddGold(9);
    // A spend beyond the amount held is refused as a whole, so the 9 stays.
    EXPECT_FALSE(m->UseGold(10));
    EXPECT_EQ(m->GetGold(), 9);
    EXPECT_EQ(m->AddGold(-14), -5);  // no lower limit
    EXPECT_EQ(m->AddKey(3), 3);
    EXPECT_FALSE(m->UseKey(4));
    EXPECT_TRUE(m->UseKey(3));
    // Only value moves; the mask stays, and every change is saved.
    EXPECT_EQ(Stored().goldList, m->userData.goldList);
    // The amount held is the sum of both fields: 10 - 10 + 9 - 14 = -5.
    EXPECT_EQ(Stored().goldList[0].randValue + Stored().goldList[0].value, -5);
    EXPECT_EQ(Stored().keyList[0].value + Stored().keyList[0].randValue, 0);
}

TEST_F(ProfileRulesTest, GradeFollowsTheGradeTable) {
    auto& table = TableManager::GetOrCreate()->LvExpList;
    table.TryAdd(1, 10);
    table.TryAdd(2, 100);
    table.TryAdd(3, 300);
    // A table row gives the least experience for its grade, and the highest row reached wins: 99
    // stays at 1 and 100 gives 2. Below the first row the grade is still 1, and beyond the last it
    // stays 3.
    const std::pair<int, int> cases[] = {{0, 1}, {10, 1}, {99, 1}, {100, 2}, {299, 2}, {300, 3}, {99999, 3}};
    for (auto [exp, grade] : cases) {
        m->userData.exp = exp;
        m->UpgradeGrade();
        EXPECT_EQ(m->GetGrade(), grade) << exp;
    }
    // The loop left 99999 experience, so this brings it to 150, which belongs to grade 2.
    m->AddExp(-99999 + 150);
    EXPECT_EQ(m->GetGrade(), 3);  // AddExp leaves the grade alone
    EXPECT_EQ(Stored().exp, 150);
    // The grade can fall as well as rise: 150 lies between 100 and 300, so 3 becomes 2.
    m->UpgradeGrade();
    EXPECT_EQ(Stored().grade, 2);
}

TEST_F(ProfileRulesTest, FightersCardsAndAdCounters) {
    m->AddNewCharacter(3);
    m->AddNewCharacter(3);
    m->AddNewCharacter(1);
    // The second 3 is ignored, and the list keeps the order in which fighters were added.
    EXPECT_EQ(m->GetUserCharacterNoList(), (std::vector<int>{3, 1}));
    m->SetCharacterLv(1, 2);
    m->SetCharacterLv(9, 5);  // not owned: nothing
    m->AddCharacterCardAmount(3, 4);
    m->AddCharacterCardAmount(9, 4);
    EXPECT_EQ(m->GetCharacterLvAvg(), 1);  // floor((1 + 2) / 2)
    m->AddNewCharacter(5);
    m->SetCharacterLv(5, 2);
    // The sum 5 over 3 fighters is 1.67; the average is cut down, not rounded to 2.
    EXPECT_EQ(m->GetCharacterLvAvg(), 1);  // 1, 2, 2
    // The numbers are fighter, level and cards. A new fighter starts at level 1 with no cards, and
    // the calls for 9 made no entry.
    EXPECT_EQ(Stored().characterList, (std::vector<UserCharacterInfo>{{3, 1, 4}, {1, 2, 0}, {5, 2, 0}}));
    EXPECT_EQ(m->GetCharacterInfo(9), nullptr);

    // Fighter 4 is not owned: the ad counter needs no ownership, reads 0 without an entry and gets
    // one on the first add.
    EXPECT_EQ(m->GetCharacterShowAdsCount(4), 0);
    m->AddCharacterShowAdsAmount(4);
    m->AddCharacterShowAdsAmount(4);
    EXPECT_EQ(m->GetCharacterShowAdsCount(4), 2);
    EXPECT_EQ(Stored().characterShowAdsList, (std::vector<UserCharacterShowAdsInfo>{{4, 2}}));

    // The chest draw sees the owned fighters.
    auto& rewards = TableManager::GetOrCreate()->ChestRewardList[1];
    // The reward row has 0 as its item, so the fighter numbers drawn below come from the owned
    // list and not from the row.
    rewards.push_back(std::make_shared<const TableChestRewardInfo>(
        TableChestRewardInfo{1, RewardItemType::character, 0, 2, 30, "C"}));
    auto drawn = TableManager::GetOrCreate()->OpenChest(1, 5);
    std::vector<int> items;
    for (auto& d : drawn) items.push_back(d.Item);
    // Sorted so that the order of the draw does not matter.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 3, 5}));
}

TEST_F(ProfileRulesTest, InitGrantsStartingFightersAndCountsLoginDays) {
    TableManager::GetOrCreate()->LvExpList.TryAdd(1, 0);
    AddFighter(4, 2, 1);  // grade unlock
    AddFighter(2, 1, 0);  // not in the normal roster
    AddFighter(6, 1, 1);
    AddFighter(7, 1, 1);
    AddFighter(8, 1, 1, ItemPriceType::dayLogin, 3);
    int newDays = 0;
    m->onDayNewLogin = [&] { ++newDays; };
    m->Init();
    // 4 asks for grade 2 and 2 is not a default fighter. 8 is given although it has a login-day
    // price, since it is a default fighter of grade 1.
    EXPECT_EQ(m->GetUserCharacterNoList(), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(m->GetCurrentCharacterNo(), 6);
    EXPECT_EQ(Stored().currentSelectCharacterNo, 6);
    EXPECT_EQ(newDays, 0);  // the first start was told by Load
    // This is true while the grade is still 1, whereas the list below stays empty until the grade
    // reaches the fighter's 2.
    EXPECT_TRUE(m->IsLvUpUnlockCharacter());
    EXPECT_TRUE(m->GetLvUpUnlockCharacter().empty());  // grade 1 < 2
    m->userData.grade = 2;
    EXPECT_EQ(m->GetLvUpUnlockCharacter(), (std::vector<int>{4}));

    SetDay("2026-03-15T08:00:00");  // five days later
    UserDataManager* again = Restart();
    // Set before Load, so that a report from either Load or Init would count; together they make
    // one.
    again->onDayNewLogin = [&] { ++newDays; };
    again->Load();
    again->Init();
    // Days are counted by date: from noon on the 10th to 8:00 on the 15th is less than five full
    // days, yet 1 + 5 = 6.
    EXPECT_EQ(again->GetLoginDay(), 6);
    EXPECT_EQ(newDays, 1);
    EXPECT_EQ(again->userEtcInfo.lastLoginDay, Today());
    EXPECT_EQ(prefs->GetString("EtcUserInfo").find("\"loginDay\":6") != std::string::npos, true);
}

TEST_F(ProfileRulesTest, DayLoginUnlocksOnceEnoughDaysPassed) {
    AddFighter(8, 1, 0, ItemPriceType::dayLogin, 3);
    AddFighter(9, 1, 0, ItemPriceType::dayLogin, 5);
    AddFighter(10, 1, 0, ItemPriceType::gold, 1);
    m->userEtcInfo.loginDay = 2;
    EXPECT_TRUE(m->IsDayLoginUnlockCharacter().empty());
    m->userEtcInfo.loginDay = 3;
    // For this price type the price is the number of login days needed: 3 is enough for fighter 8
    // but not for 9, which needs 5. The gold-priced fighter 10 is not listed.
    EXPECT_EQ(m->IsDayLoginUnlockCharacter(), (std::vector<int>{8}));
    // An owned fighter drops out of the list.
    m->AddNewCharacter(8);
    EXPECT_TRUE(m->IsDayLoginUnlockCharacter().empty());
}

TEST_F(ProfileRulesTest, CardShopDrawsDistinctOwnedOffers) {
    auto product = [](int no, int category, RewardItemType type, int item) {
        TableChestShopInfo p;
        p.ProductNo = no;
        p.Category = category;
        p.ItemType = type;
        p.Item = item;
        TableManager::GetOrCreate()->ChestShopProductList.TryAdd(
            no, std::make_shared<const TableChestShopInfo>(p));
    };
    product(101, 2, RewardItemType::character, 1);
    product(102, 2, RewardItemType::character, 2);
    product(103, 2, RewardItemType::character, 3);  // not owned
    product(104, 1, RewardItemType::character, 1);  // other category
    product(105, 2, RewardItemType::gold, 1);       // not cards
    m->AddNewCharacter(1);
    m->AddNewCharacter(2);
    // Three slots for two eligible products: the set stays at two and no offer is repeated.
    m->GetCardSlotAmount = [] { return 3; };
    // An hour later than the load, so the refresh stamp checked below must come from the draw.
    SetDay("2026-03-10T13:00:00");
    m->SetShopCardList();
    std::vector<int> offers;
    for (auto& o : m->GetShopCardList()) {
        offers.push_back(o.cardNo);
        EXPECT_EQ(o.state, 0);
    }
    std::sort(offers.begin(), offers.end());
    EXPECT_EQ(offers, (std::vector<int>{101, 102}));
    EXPECT_EQ(m->GetShopCardRefreshTime(), Now());
    m->SetShopCardState(102, 1);
    m->SetShopCardState(999, 1);
    EXPECT_EQ(m->GetShopCardState(102), 1);
    // A card that is not on offer is ignored when set and reads as 0.
    EXPECT_EQ(m->GetShopCardState(999), 0);
    EXPECT_EQ(Stored().shopCardList, m->GetShopCardList());

    // Nothing eligible: an empty set, still stamped.
    m->GetCardSlotAmount = [] { return 1; };
    TableManager::GetOrCreate()->ChestShopProductList.Clear();
    SetDay("2026-03-10T14:00:00");
    m->SetShopCardList();
    // The earlier offers 101 and 102 must go as well, not stay because nothing replaced them.
    EXPECT_TRUE(m->GetShopCardList().empty());
    EXPECT_EQ(Stored().shopCardRefreshTime, Now());
}

TEST_F(ProfileRulesTest, ChestCampaignAndSettingsAreSaved) {
    m->UpdateOpenChest(2);
    EXPECT_EQ(Stored().chestOpenStep, 2);
    EXPECT_EQ(Stored().chestOpenRemainTime, Now() - 1);
    m->SetCurrentStageNo(3);
    m->SetCurrentStageStep(2);
    m->UpdateGoldCoupon();
    m->ShopChestRefreshTime(77);  // not saved by itself
    // Read before another save of the profile, which writes the whole record and would take the 77
    // along.
    UserData stored = Stored();
    EXPECT_EQ(stored.currentStageNo, 3);
    EXPECT_EQ(stored.currentStageStep, 2);
    EXPECT_EQ(stored.useGoldCoupon, 1);
    EXPECT_EQ(stored.shopChestRefreshTime, 0);

    m->SetSoundState(1);
    m->SetNotificationState(1);
    m->SetLanguageState(LanguageType::KOR);
    m->SetReviewState(1);
    m->UpdateBattleCount();
    m->UpdateBattleCount();
    EXPECT_TRUE(m->ChangeNickNameEnable());
    m->UpdateChangeNickName();
    // The name can be changed once; the stored count then closes it.
    EXPECT_FALSE(m->ChangeNickNameEnable());
    // The settings are plain JSON under a key of their own, so they are read without decryption.
    auto etc = ProfileJson::ReadUserEtcInfo(prefs->GetString("EtcUserInfo"));
    ASSERT_TRUE(etc);
    EXPECT_EQ(*etc, m->userEtcInfo);
    EXPECT_EQ(etc->battleCount, 2);
    EXPECT_EQ(etc->languageType, 0);
    EXPECT_EQ(m->GetLanguageType(), LanguageType::KOR);
}

TEST_F(ProfileRulesTest, ResetDataEmptiesTheStoreForANewProfile) {
    m->AddGold(500);
    m->ResetData();
    EXPECT_EQ(m->GetGold(), 500);  // memory untouched
    EXPECT_EQ(prefs->GetString("GameData", "x"), "");
    EXPECT_EQ(prefs->GetString("EtcUserInfo", "x"), "");
    // A new start is needed because the old manager still holds the 500 gold, and a save from it
    // would write them back.
    UserDataManager* again = Restart();
    again->Load();
    EXPECT_EQ(again->GetGold(), 0);
    // An emptied store counts as having no profile, not as a damaged one, so the player is told
    // nothing.
    EXPECT_EQ(again->TakeProfileNotice(), UserDataManager::ProfileNotice::None);
}

/*
 * Opens the card shop popup on a small product table and checks which packs a set offers and what
 * buying one does to gold, cards and the pack's state. The fixture fills the configuration, the
 * tables and the owned fighter first, then creates the UI and opens the shop. Tests reach the
 * offered packs by slot and compare them with the profile, which holds the set and outlives
 * closing the popup. They don't assume which pack lands in which slot.
 */
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "engine/core/Templates.h"
#include "game/matchinfo/GameConfig.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_ShopCard.h"

namespace {

// The card shop of the game's UI template: three packs a set, the player owning fighter 1 with two
// packs on sale (5 cards for 250 gold, 15 for 650) and fighter 2, whom nobody owns, with one.
class CardShopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GameConfig* config = GameConfig::GetOrCreate();
        // Three slots against two eligible packs leave the last slot empty, which the first test
        // expects to be hidden.
        config->CardSlotAmount = 3;
        config->CardRefreshTime = 600;
        TableManager* tables = TableManager::GetOrCreate();
        for (int no : {1, 2}) {
            auto fighter = std::make_shared<TableCharacterInfo>();
            fighter->No = no;
            fighter->UI = "UI/Portrait/Fighter0" + std::to_string(no);
            tables->CharacterList.TryAdd(no, fighter);
        }
        AddPack(*tables, 101, 1, 250, 5);
        AddPack(*tables, 201, 1, 650, 15);
        AddPack(*tables, 102, 2, 250, 5);
        // Ownership has to be in place before the shop opens, or fighter 1's packs would not be
        // eligible for the set.
        Profile()->AddNewCharacter(1);
        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        popups = root->GetComponent<UIManager>()->GetPopup();
        popups->Init();
        popups->OpenPopup_ShopCard();
        shop = popups->Popup_ShopCard->GetComponent<UIPopup_ShopCard>();
        ASSERT_NE(shop, nullptr);
    }
    static void AddPack(TableManager& tables, int productNo, int fighter, int price, int cards) {
        auto pack = std::make_shared<TableChestShopInfo>();
        pack->ProductNo = productNo;
        pack->Category = 2;
        pack->ItemType = RewardItemType::character;
        pack->Item = fighter;
        pack->PriceType1 = ItemPriceType::gold;
        pack->Price1 = price;
        pack->Amount1 = cards;
        tables.ChestShopProductList.TryAdd(productNo, pack);
    }
    // An index past the list throws from at() instead of reading beyond its end.
    UIScrollItem_CardShopItem& Pack(int i) { return *shop->itemList.at(static_cast<size_t>(i)); }
    static bool Shown(const engine::Ref<engine::Node>& n) { return n && n->activeSelf(); }
    // Adds only the difference to reach an exact total: holding 249, a target of 250 adds 1.
    void SetGold(int gold) { Profile()->AddGold(gold - Profile()->GetGold()); }

    UIPopupManager* popups = nullptr;
    UIPopup_ShopCard* shop = nullptr;
};

TEST_F(CardShopTest, ASetHoldsTheOwnedFightersPacksOnceEachTheFirstForAVideo) {
    ASSERT_EQ(Profile()->GetShopCardList().size(), 2u) << "three slots, two packs of owned fighters";
    EXPECT_NE(Profile()->GetShopCardList()[0].cardNo, Profile()->GetShopCardList()[1].cardNo);
    EXPECT_TRUE(Pack(0).node().activeSelf());
    EXPECT_TRUE(Pack(1).node().activeSelf());
    EXPECT_FALSE(Pack(2).node().activeSelf());
    EXPECT_TRUE(Shown(Pack(0).buttonEnableAds));
    EXPECT_FALSE(Shown(Pack(0).buttonBuy));
    EXPECT_TRUE(Shown(Pack(1).buttonBuy));
    EXPECT_EQ(Pack(1).buyPrice->text, std::to_string(Pack(1).info.Price1));
    // The last eight characters are the clock, whatever wording precedes it. 600 seconds read
    // 00:10:00 because no frame has run since opening.
    EXPECT_EQ(shop->cardRefreshRemainTime->text.substr(shop->cardRefreshRemainTime->text.size() - 8),
              "00:10:00");
}

TEST_F(CardShopTest, AGoldPackSellsForExactlyItsPriceOncePerSet) {
    UIScrollItem_CardShopItem& pack = Pack(1);
    // Either gold pack may sit in slot 1, so the price and cards come from the slot: 250 for 5 or
    // 650 for 15.
    const int price = pack.info.Price1, cards = pack.info.Amount1;
    SetGold(price - 1);
    pack.OnBuyCard();
    EXPECT_EQ(Profile()->GetGold(), price - 1) << "too little gold does nothing";
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->amount, 0);

    SetGold(price);
    pack.OnBuyCard();
    EXPECT_EQ(Profile()->GetGold(), 0);
    EXPECT_EQ(Profile()->GetCharacterInfo(1)->amount, cards);
    EXPECT_EQ(Profile()->GetShopCardState(pack.GetProductNo()), 1);
    SetGold(price);
    pack.OnBuyCard();
    EXPECT_EQ(Profile()->GetGold(), price) << "a taken pack is not sold again";
    // Gold, cards and state change within the call, while the buttons are checked only after some
    // frames have run.
    Frames(40);
    EXPECT_TRUE(Shown(pack.buttonDisable));
    EXPECT_FALSE(Shown(pack.buttonBuy));

    // Reopened within the set's time, the pack still shows taken.
    popups->ClosePopup(false);
    // No frames run after this, so the taken state must show as soon as the shop opens.
    popups->OpenPopup_ShopCard();
    EXPECT_TRUE(Shown(Pack(1).buttonDisable));
}

}  // namespace

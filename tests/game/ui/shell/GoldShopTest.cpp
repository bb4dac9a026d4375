/*
 * Opens the gold shop popup over two table products and checks which are shown, whose price they
 * carry and how a purchase starts, is refused or is cancelled. The table is filled before the UI
 * is created, because the popup already holds one slot per product after Init. Prices come from
 * the table until the local store is initialized with its own listing. Purchases only reach the
 * waiting state here, so no gold is ever granted.
 */
#include <memory>
#include <string>

#include "ShellFixture.h"
#include "engine/core/Templates.h"
#include "engine/platform/Network.h"
#include "game/services/InAppPurchase.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_Shop.h"

namespace {

// The gold shop of the game's UI template over one gold product and one of another category.
class GoldShopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Category 12 is the one this shop sells. Product 2, in category 11, still gets a slot,
        // which the first test expects to be hidden.
        AddProduct(1, 12, "gold_bonus", 2.99f);
        AddProduct(2, 11, "gems", 1.99f);
        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        popups = root->GetComponent<UIManager>()->GetPopup();
        popups->Init();
        shop = popups->Popup_Shop->GetComponent<UIPopup_Shop>();
        ASSERT_NE(shop, nullptr);
        ASSERT_EQ(shop->itemList.size(), 2u);
    }
    void TearDown() override {
        // The network probe and the local store are shared by the whole process, so both are put
        // back for the next test.
        engine::Network::SetProbeForTests({});
        LocalStore::Get().ResetForTests();
    }
    static void AddProduct(int no, int category, const std::string& id, float price) {
        auto info = std::make_shared<TableShopInfo>();
        info->ProductNo = no;
        info->ProductCategory = category;
        info->ProductCodeGoogle = id;
        info->Price = price;
        info->ItemType = 12;
        info->Amount = 3000;
        info->BonusAmount = 300;
        TableManager::GetOrCreate()->ShopProductList.TryAdd(no, info);
    }
    UIScrollItem_ShopItem& Item(int i) { return *shop->itemList.at(static_cast<size_t>(i)); }

    UIPopupManager* popups = nullptr;
    UIPopup_Shop* shop = nullptr;
};

TEST_F(GoldShopTest, ShowsTheGoldProductsWithTheStorePriceOrElseTheTablePrice) {
    popups->OpenPopup_Shop();
    EXPECT_TRUE(Item(0).node().activeSelf());
    EXPECT_FALSE(Item(1).node().activeSelf()) << "only the gold category is on sale";
    EXPECT_EQ(Item(0).ItemPrice->text, "2.99") << "no store yet: the table's price";
    EXPECT_EQ(Item(0).ItemBonusAmount->text, "+300");

    LocalStore::Get().Initialize(InAppPurchase::GetOrCreate(), {{"gold_bonus", "3.49", "$3.49", true}});
    popups->ClosePopup(false);
    // Closing and reopening makes the slot pick up the store's price, 3.49, in place of the
    // table's 2.99.
    popups->OpenPopup_Shop();
    EXPECT_EQ(Item(0).ItemPrice->text, "3.49");
}

TEST_F(GoldShopTest, OfflineAPurchaseIsRefusedWithTheNotice) {
    InAppPurchase::GetOrCreate()->Init();
    popups->OpenPopup_Shop();
    // The probe stands in for the real connection check, so the result does not depend on the
    // machine's network.
    engine::Network::SetProbeForTests([] { return false; });
    Item(0).OnBuyItem();
    EXPECT_TRUE(popups->Pop_Notice->activeSelf());
    EXPECT_FALSE(LocalStore::Get().WaitingProduct());

    engine::Network::SetProbeForTests([] { return true; });
    // Only the notice on top closes here; the shop beneath stays open and takes the second
    // attempt.
    popups->ClosePopup(false);
    Item(0).OnBuyItem();
    EXPECT_EQ(LocalStore::Get().WaitingProduct(), std::optional<std::string>("gold_bonus"));
    EXPECT_TRUE(shop->confirm->activeSelf()) << "the store asks in its dialog";
    // Closing the shop cancels the purchase waiting there.
    popups->ClosePopup(false);
    EXPECT_FALSE(LocalStore::Get().WaitingProduct());
    EXPECT_EQ(Profile()->GetGold(), 0);
}

}  // namespace

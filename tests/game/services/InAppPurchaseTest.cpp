#include "game/services/InAppPurchase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"
#include "tests/support/FreshGame.h"

namespace {

// The preferences store of one machine, whose profile writes can be held back as if another
// program kept the store locked: the moment between a purchase's report and its save.
class HeldProfilePrefs final : public engine::IPrefs {
public:
    explicit HeldProfilePrefs(std::shared_ptr<engine::MemoryPrefs> store) : inner(std::move(store)) {}
    ReadResult Read(const std::string& key) const override { return inner->Read(key); }
    WriteResult Write(const std::string& key, const Value& value, int waitMs) override {
        if (holdProfile && key == UserDataManager::kGameDataKey) return {WriteResult::Status::Busy, "locked"};
        return inner->Write(key, value, waitMs);
    }
    bool Delete(const std::string& key) override { return inner->Delete(key); }
    std::vector<std::string> Keys() const override { return inner->Keys(); }
    std::optional<std::string> KeepCopy(std::string& error) override { return inner->KeepCopy(error); }

    std::shared_ptr<engine::MemoryPrefs> inner;
    bool holdProfile = false;
};

class InAppPurchaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto prefs = std::make_unique<HeldProfilePrefs>(machine);
        held = prefs.get();
        engine::Prefs::Use(std::move(prefs));
        Start();
    }
    void TearDown() override { LocalStore::Get().ResetForTests(); }

    // One start of the game on this machine: settings, profile, the shop table and the store.
    void Start() {
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
        UserDataManager::GetOrCreate()->Load();
        AddProduct(1, "gold_small", 0.99f, 1000, 0);
        AddProduct(2, "gold_bonus", 2.99f, 3000, 300);
        InAppPurchase::GetOrCreate()->Init();
    }
    // The game is killed and started again; the store forgot nothing it had not confirmed unless
    // STOREFORGETS. Writes held back stay held until the game is gone.
    void Restart(bool storeForgets = false) {
        if (storeForgets) LocalStore::Get().ResetForTests();
        FreshGame::Restart();
        held->holdProfile = false;
        Start();
    }
    static void AddProduct(int no, const std::string& id, float price, int amount, int bonus) {
        TableShopInfo info;
        info.ProductNo = no;
        info.ProductCategory = 12;
        info.ProductCodeGoogle = id;
        info.Price = price;
        info.ItemType = 12;
        info.Amount = amount;
        info.BonusAmount = bonus;
        TableManager::GetOrCreate()->ShopProductList.TryAdd(no, std::make_shared<const TableShopInfo>(info));
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    InAppPurchase* Store() { return InAppPurchase::instance(); }
    int Gold() { return UserDataManager::instance()->GetGold(); }
    // Buys PRODUCT and answers the confirm dialog with ANSWER; the reports the shop heard.
    std::vector<std::pair<int, std::string>> Buy(const std::string& product, LocalStore::Answer answer) {
        std::vector<std::pair<int, std::string>> heard;
        Store()->BuyProductID(product,
                              [&heard](int result, std::string id) { heard.emplace_back(result, id); });
        EXPECT_EQ(LocalStore::Get().WaitingProduct(), std::optional<std::string>(product));
        LocalStore::Get().AnswerPurchase(answer);
        return heard;
    }

    FreshGame fresh;
    std::shared_ptr<engine::MemoryPrefs> machine = std::make_shared<engine::MemoryPrefs>();
    HeldProfilePrefs* held = nullptr;
};

TEST_F(InAppPurchaseTest, PricesComeFromTheStoreOnceItKnowsTheProducts) {
    EXPECT_EQ(Store()->GetPriceInfo("gold_bonus"), std::optional<std::string>("2.99"));
    EXPECT_EQ(Store()->GetPriceInfo("no_such_product"), std::nullopt);
    LocalStore::Get().ResetForTests();
    EXPECT_FALSE(Store()->IsInitialized());
    EXPECT_EQ(Store()->GetPriceInfo("gold_bonus"), std::nullopt) << "no price before the store is up";
}

TEST_F(InAppPurchaseTest, ACompletedPurchaseCreditsAmountAndBonusOnceAndIsConfirmedAfterTheSave) {
    auto heard = Buy("gold_bonus", LocalStore::Answer::complete);
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{1, "gold_bonus"}}));
    EXPECT_EQ(Gold(), 3300);
    EXPECT_TRUE(Store()->PendingPurchases().empty()) << "the profile was saved at once";
    EXPECT_TRUE(LocalStore::Get().Unconfirmed().empty());

    // The store reports the same receipt again: nothing more.
    EXPECT_TRUE(LocalStore::Get().ReportAgain());
    EXPECT_EQ(Gold(), 3300);

    // A second purchase of the same product is a new receipt.
    Buy("gold_bonus", LocalStore::Answer::complete);
    EXPECT_EQ(Gold(), 6600);
}

TEST_F(InAppPurchaseTest, CancelledOrFailedPurchasesReportZeroAndGrantNothing) {
    for (LocalStore::Answer answer : {LocalStore::Answer::cancel, LocalStore::Answer::fail}) {
        auto heard = Buy("gold_small", answer);
        EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, "gold_small"}}));
        EXPECT_EQ(Gold(), 0);
        EXPECT_FALSE(LocalStore::Get().WaitingProduct());
    }
    EXPECT_TRUE(Store()->PendingPurchases().empty());
}

TEST_F(InAppPurchaseTest, APurchaseCompletedOutsideTheGameIsCreditedWithoutAnyoneAsking) {
    ASSERT_TRUE(LocalStore::Get().CompleteOutside("gold_small"));
    EXPECT_EQ(Gold(), 1000);
    // An answer given ahead of the purchase is used by it.
    LocalStore::Get().AnswerPurchase(LocalStore::Answer::complete);
    int reports = 0;
    Store()->BuyProductID("gold_small", [&reports](int result, std::string) { reports += result; });
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(Gold(), 2000);
}

TEST_F(InAppPurchaseTest, AGameKilledBeforeTheSaveCreditsThePurchaseOnItsNextStartOnlyOnce) {
    held->holdProfile = true;
    Buy("gold_bonus", LocalStore::Answer::complete);
    EXPECT_EQ(Gold(), 3300) << "credited in the running game";
    ASSERT_EQ(Store()->PendingPurchases().size(), 1u) << "kept until the gold is saved";
    Frames(3);
    EXPECT_EQ(LocalStore::Get().Unconfirmed().size(), 1u) << "not confirmed before the save";

    // Killed now: the saved profile never saw the gold. Even a store that forgot the purchase
    // leaves it to the pending record.
    Restart(/*storeForgets=*/true);
    EXPECT_EQ(Gold(), 3300);
    EXPECT_TRUE(Store()->PendingPurchases().empty());

    Restart();
    EXPECT_EQ(Gold(), 3300) << "credited once across starts";
}

TEST_F(InAppPurchaseTest, AGameKilledAfterTheSaveButBeforeTheConfirmationDoesNotCreditTwice) {
    held->holdProfile = true;
    Buy("gold_small", LocalStore::Answer::complete);
    held->holdProfile = false;
    // The profile reaches the store on a later frame; the kill comes before the game looks again.
    UserDataManager::instance()->Save();
    ASSERT_EQ(Store()->PendingPurchases().size(), 1u);
    Restart();  // the store still holds the unconfirmed receipt and reports it again
    EXPECT_EQ(Gold(), 1000);
    EXPECT_TRUE(Store()->PendingPurchases().empty());
    EXPECT_TRUE(LocalStore::Get().Unconfirmed().empty());
}

TEST_F(InAppPurchaseTest, RestoreReportsZeroUntilTheStoreIsUpAndThenReplaysUnconfirmedPurchases) {
    held->holdProfile = true;
    Buy("gold_small", LocalStore::Answer::complete);
    int answer = -1;
    Store()->RestorePurchases([&answer](int result) { answer = result; });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Gold(), 1000) << "the replayed receipt is already credited";

    LocalStore::Get().ResetForTests();
    Store()->RestorePurchases([&answer](int result) { answer = result; });
    EXPECT_EQ(answer, 0);
}

}  // namespace

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/core/SceneSingleton.h"
#include "game/services/LocalStore.h"

struct TableShopInfo;

// The gold shop's way to the store: it registers the shop table's products with the store at
// start-up, tells the shop a product's localized price, starts a purchase and reports how it
// ended (1 completed, 0 failed or cancelled).
//
// The gold of a completed purchase is credited here, once per store receipt, whoever asked for
// it: the shop, a purchase that completed while the game was away, or a report the store
// repeats. Until the credited gold has reached the saved profile, the receipt waits in the
// preferences store ("PendingPurchases") and stays unconfirmed at the store, so a game killed in
// between credits it on its next start, and only then.
class InAppPurchase : public SceneSingleton<InAppPurchase>, public LocalStore::IListener {
public:
    static constexpr const char* kPendingKey = "PendingPurchases";

    // Connects to the store with the shop table's products, unless it is connected already; the
    // start-up calls it once the tables are loaded.
    void Init() override;
    void Awake() override;
    bool IsInitialized() const;
    // The store's localized price of PRODUCTCODE as decimal text, or none.
    std::optional<std::string> GetPriceInfo(const std::string& productCode) const;
    // Starts a purchase; BUYRESULT hears (1, id) once it completed, (0, id) when it failed or was
    // cancelled. Nothing is reported when the store is not ready or does not sell the product.
    void BuyProductID(const std::string& productId, std::function<void(int, std::string)> buyResult);
    // Asks the store to report every completed purchase the game has not confirmed yet (they are
    // credited as they arrive); RESTORERESULT hears 1 when the store answered, 0 when it is not
    // initialised.
    void RestorePurchases(std::function<void(int)> restoreResult);

    // Told with the gold of every purchase credited (the header counts it up); set by the UI.
    inline static std::function<void(int gold)> onGoldCredited;

    // The receipts credited but not yet known to be saved, oldest first.
    struct Pending {
        std::string transactionId;
        std::string productId;
    };
    std::vector<Pending> PendingPurchases() const;

    std::function<void(int, std::string)> resultCallback;
    std::string buyProductID;
    bool initialized = false;  // Init has asked the store to connect

    // LocalStore::IListener
    void OnInitialized() override;
    void OnInitializeFailed(const std::string& reason) override;
    void ProcessPurchase(const LocalStore::Purchase& purchase) override;
    void OnPurchaseFailed(const std::string& productId, LocalStore::FailureReason reason) override;

protected:
    // Confirms at the store the receipts whose gold the saved profile now holds.
    void Update() override;
    void OnDestroy() override;

private:
    bool awakening = false;
    const TableShopInfo* FindRow(const std::string& productId) const;
    void Credit(const LocalStore::Purchase& purchase);
    void ConfirmSaved();
    void WritePending(const std::vector<Pending>& list);
    // Whether the preferences may hold receipts still waiting; only this class writes them, so the
    // store is read once after each write rather than every frame.
    bool mayHavePending = true;
    // Credits the receipts a killed game left waiting.
    void CreditLeftOver();
};

/*
 * Sells the shop table's products through the local store and turns each purchase into gold in the
 * profile. Init hands the products over, and the store then calls back with purchases. Credit
 * first notes a purchase in a pending list in the preferences, then adds the gold. ConfirmSaved,
 * run every frame, confirms it at the store only once the profile is saved. After a restart
 * CreditLeftOver goes through the list again, and the profile's record of credited transactions
 * keeps gold from being added twice.
 */
#include "game/services/InAppPurchase.h"

#include <iomanip>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/data/TableManager.h"
#include "game/profile/UserDataManager.h"

namespace {
// Product ids and receipts hold no tabs or line breaks: one "transaction<TAB>product" a line.
std::vector<InAppPurchase::Pending> ParsePending(const std::string& text) {
    // "t1<TAB>gold_a" has its tab at 2, giving transaction "t1" and product "gold_a". Lines
    // without a tab or without a transaction id are skipped.
    std::vector<InAppPurchase::Pending> list;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        list.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return list;
}

// Always two decimals: 5 becomes "5.00".
std::string PriceText(float price) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << price;
    return out.str();
}
}  // namespace

void InAppPurchase::Awake() {
    // The scene may hold the store before the tables are loaded: it connects when the start-up
    // asks, with the products known.
    awakening = true;
    SceneSingleton<InAppPurchase>::Awake();
    awakening = false;
}

void InAppPurchase::Init() {
    // The store outlives this component; a new one (a reloaded scene) takes over its events.
    if (awakening || (initialized && IsInitialized())) return;
    initialized = true;
    std::vector<LocalStore::Product> products;
    for (const auto& [no, row] : TableManager::GetOrCreate()->ShopProductList) {
        // Rows without a store product code cannot be sold here and are left out.
        if (!row || row->ProductCodeGoogle.empty()) continue;
        std::string price = PriceText(row->Price);
        products.push_back({row->ProductCodeGoogle, price, "$" + price, true});
    }
    // The store keeps this component as its listener, so OnDestroy has to remove it.
    LocalStore::Get().Initialize(this, std::move(products));
}

void InAppPurchase::OnInitialized() {
    CreditLeftOver();
}

void InAppPurchase::OnInitializeFailed(const std::string& reason) {
    engine::Log::Info("OnInitializeFailed InitializationFailureReason:" + reason);
}

bool InAppPurchase::IsInitialized() const {
    return LocalStore::Get().IsInitialized();
}

// Returns no value while the store is not connected or when it does not know the product, so
// callers must handle a missing price.
std::optional<std::string> InAppPurchase::GetPriceInfo(const std::string& productCode) const {
    if (!IsInitialized()) {
        engine::Log::Info("m_StoreController is null");
        return std::nullopt;
    }
    const LocalStore::Product* product = LocalStore::Get().FindProduct(productCode);
    if (!product) {
        engine::Log::Info("product Info Fail");
        return std::nullopt;
    }
    return product->localizedPrice;
}

void InAppPurchase::BuyProductID(const std::string& productId,
                                 std::function<void(int, std::string)> buyResult) {
    resultCallback = std::move(buyResult);
    buyProductID = productId;
    if (!IsInitialized()) {
        engine::Log::Info("BuyProductID FAIL. Not initialized.");
        return;
    }
    const LocalStore::Product* product = LocalStore::Get().FindProduct(productId);
    if (!product || !product->availableToPurchase) {
        engine::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for "
            "purchase");
        return;
    }
    engine::Log::Info("Purchasing product asychronously: '" + productId + "'");
    if (!LocalStore::Get().InitiatePurchase(productId))
        engine::Log::Info("BuyProductID: FAIL. Another purchase is waiting for the player");
}

void InAppPurchase::ProcessPurchase(const LocalStore::Purchase& purchase) {
    Credit(purchase);
    if (resultCallback && buyProductID == purchase.productId) {
        auto report = std::move(resultCallback);
        // A moved-from std::function has an unspecified state, so the field is cleared explicitly.
        // Doing so before the call lets the callback start another purchase and store a new one.
        resultCallback = nullptr;
        report(1, buyProductID);
    }
    ConfirmSaved();
}

void InAppPurchase::OnPurchaseFailed(const std::string& productId, LocalStore::FailureReason reason) {
    engine::Log::Info("OnPurchaseFailed: FAIL. Product: '" + productId +
                      "', PurchaseFailureReason: " + LocalStore::ReasonName(reason));
    if (resultCallback) {
        auto report = std::move(resultCallback);
        resultCallback = nullptr;
        report(0, buyProductID);
    }
}

void InAppPurchase::RestorePurchases(std::function<void(int)> restoreResult) {
    if (!IsInitialized()) {
        engine::Log::Info("RestorePurchases FAIL. Not initialized.");
        if (restoreResult) restoreResult(0);
        return;
    }
    engine::Log::Info("RestorePurchases started ...");
    bool answered = LocalStore::Get().RestoreTransactions();
    if (restoreResult) restoreResult(answered ? 1 : 0);
}

// Searches the table row by row and returns null when nothing matches. The row still belongs to
// the table, so the pointer must not be deleted or kept beyond it.
const TableShopInfo* InAppPurchase::FindRow(const std::string& productId) const {
    for (const auto& [no, row] : TableManager::GetOrCreate()->ShopProductList)
        if (row && row->ProductCodeGoogle == productId) return row.get();
    return nullptr;
}

void InAppPurchase::Credit(const LocalStore::Purchase& purchase) {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) {
        engine::Log::Error("purchase " + purchase.transactionId + " not credited: no profile");
        return;
    }
    // The store or the pending list may deliver a transaction again; one already credited adds no
    // more gold.
    if (profile->IsPurchaseCredited(purchase.transactionId)) {
        engine::Log::Info("purchase " + purchase.transactionId + " was credited before");
        return;
    }
    const TableShopInfo* row = FindRow(purchase.productId);
    if (!row || row->ItemType != static_cast<int>(RewardItemType::gold)) {
        // Left unconfirmed at the store: a table that sells it again grants it.
        engine::Log::Error("purchase " + purchase.transactionId + " of '" + purchase.productId +
                           "': the shop table sells no gold under that product id");
        return;
    }
    // The pending entry is written before the gold is added. If the game stops in between, the
    // next start finds the entry and credits it; the other order could leave gold in the profile
    // with no note to confirm the purchase.
    std::vector<Pending> pending = PendingPurchases();
    bool listed = false;
    // A purchase replayed by CreditLeftOver is already in the list and must not be added twice.
    for (const Pending& p : pending) listed = listed || p.transactionId == purchase.transactionId;
    if (!listed) {
        pending.push_back({purchase.transactionId, purchase.productId});
        WritePending(pending);
    }
    // The bonus is part of the same credit: an Amount of 100 with a BonusAmount of 20 gives 120.
    int gold = row->Amount + row->BonusAmount;
    profile->CreditPurchase(purchase.transactionId, gold);
    engine::Log::Info("purchase " + purchase.transactionId + " of '" + purchase.productId +
                      "': " + std::to_string(gold) + " gold");
    if (onGoldCredited) onGoldCredited(gold);
}

void InAppPurchase::Update() {
    ConfirmSaved();
}

void InAppPurchase::ConfirmSaved() {
    UserDataManager* profile = UserDataManager::instance();
    // Confirming before the save could lose the gold: the store would count the purchase as done
    // while the profile on disk lacks it. The mayHavePending flag spares reading the preferences
    // every frame when nothing waits.
    if (!profile || !profile->IsProfileSaved() || !mayHavePending) return;
    std::vector<Pending> pending = PendingPurchases();
    if (pending.empty()) {
        mayHavePending = false;
        return;
    }
    std::vector<Pending> still;
    // Credited entries are confirmed and dropped, the rest kept. With t1 credited and t2 not, t1
    // is confirmed and the list is rewritten with t2 alone (1 entry against 2).
    for (const Pending& p : pending) {
        if (profile->IsPurchaseCredited(p.transactionId))
            LocalStore::Get().ConfirmPendingPurchase(p.transactionId);
        else
            still.push_back(p);
    }
    if (still.size() != pending.size()) WritePending(still);
}

void InAppPurchase::CreditLeftOver() {
    // The loop runs over its own copy of the list, so Credit may rewrite the stored one meanwhile.
    // The two fields swap places: Pending starts with the transaction, Purchase with the product.
    for (const Pending& p : PendingPurchases()) Credit({p.productId, p.transactionId});
    ConfirmSaved();
}

std::vector<InAppPurchase::Pending> InAppPurchase::PendingPurchases() const {
    return ParsePending(engine::Prefs::Store().GetString(kPendingKey));
}

// An empty list deletes the key. The flag goes up even then, so the next ConfirmSaved with a saved
// profile reads an empty list and lowers it.
void InAppPurchase::WritePending(const std::vector<Pending>& list) {
    mayHavePending = true;  // even when the write fails, what was there is read again
    engine::IPrefs& prefs = engine::Prefs::Store();
    if (list.empty()) {
        prefs.Delete(kPendingKey);
        return;
    }
    std::string text;
    for (const Pending& p : list) text += p.transactionId + "\t" + p.productId + "\n";
    if (!prefs.SetString(kPendingKey, text))
        engine::Log::Error("the purchases waiting for the saved profile could not be kept");
}

void InAppPurchase::OnDestroy() {
    // The store outlives this component and would otherwise keep calling a destroyed listener.
    LocalStore::Get().RemoveListener(this);
    SceneSingleton<InAppPurchase>::OnDestroy();
}

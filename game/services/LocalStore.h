#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The store this platform has: a local stand-in for a platform's in-app purchase service. It
// knows the products it was initialised with (id and localized price), asks the player to confirm
// each purchase in an in-game dialog, and reports completed and failed purchases to its listener.
// A completed purchase stays unconsumed, and is reported again to the next listener, until the
// game confirms it (ConfirmPendingPurchase), as real stores do.
class LocalStore {
public:
    struct Product {
        std::string id;
        std::string localizedPrice;        // the number only, as decimal text ("0.99")
        std::string localizedPriceString;  // with the currency ("$0.99")
        bool availableToPurchase = true;
    };
    struct Purchase {
        std::string productId;
        std::string transactionId;
    };
    enum class FailureReason { UserCancelled, PaymentDeclined, ProductUnavailable, Unknown };
    static const char* ReasonName(FailureReason reason);

    // How the player (or a script) answers the confirm dialog.
    enum class Answer { complete, cancel, fail };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnInitialized() = 0;
        virtual void OnInitializeFailed(const std::string& reason) = 0;
        virtual void ProcessPurchase(const Purchase& purchase) = 0;
        virtual void OnPurchaseFailed(const std::string& productId, FailureReason reason) = 0;
    };

    // The process's store.
    static LocalStore& Get();

    // Takes PRODUCTS as the catalogue and LISTENER as the receiver of events; the listener hears
    // OnInitialized (or OnInitializeFailed without products), then every purchase completed but
    // not yet confirmed.
    void Initialize(IListener* listener, std::vector<Product> products);
    // Forgets LISTENER when it is the current one (its owner goes away).
    void RemoveListener(IListener* listener);
    bool IsInitialized() const { return initialized; }
    const Product* FindProduct(const std::string& id) const;

    // Starts a purchase of a known, available product: the confirm dialog asks the player, unless
    // an answer is already queued. False when one is already waiting or the product is unknown.
    bool InitiatePurchase(const std::string& productId);
    // Answers the purchase waiting at the confirm dialog, or else the next one started.
    void AnswerPurchase(Answer answer);
    // The purchase waiting for the player's answer, or none.
    const std::optional<std::string>& WaitingProduct() const { return waiting; }
    // A purchase of PRODUCTID completes outside the game (approved later, or made while the game
    // was in the background); reported to the listener now, or when one is there.
    bool CompleteOutside(const std::string& productId);
    // Reports the last completed purchase once more, as a store may after a lost acknowledgement.
    bool ReportAgain();
    // Reports every purchase completed and not yet confirmed again; false when not initialised.
    bool RestoreTransactions();
    // The game has granted TRANSACTIONID: the store stops reporting it.
    void ConfirmPendingPurchase(const std::string& transactionId);
    const std::vector<Purchase>& Unconfirmed() const { return unconfirmed; }

    // The confirm dialog: shown with the product and its price, hidden once answered. Set by the
    // screen that draws it; without one the purchase waits for a script's answer.
    std::function<void(const Product&)> showConfirm;
    std::function<void()> hideConfirm;

    void ResetForTests();

private:
    void Finish(const std::string& productId, Answer answer);
    void Complete(const std::string& productId);

    IListener* listener = nullptr;
    bool initialized = false;
    std::vector<Product> catalogue;
    std::optional<std::string> waiting;
    std::vector<Answer> queuedAnswers;
    std::vector<Purchase> unconfirmed;
    std::optional<Purchase> lastCompleted;
    std::string session;
    long long nextTransaction = 1;
};

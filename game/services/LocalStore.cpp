/*
 * Keeps a catalogue, at most one purchase waiting for its answer, and the receipts not yet
 * confirmed. A purchase runs from InitiatePurchase to an answer, queued beforehand or given later,
 * and then to Finish, which reports a failure or has Complete issue a receipt. Receipts stay
 * listed until ConfirmPendingPurchase removes them, so Initialize and RestoreTransactions can
 * report them again. Initialize has to come first, since products are found only in the catalogue
 * it sets.
 */
#include "game/services/LocalStore.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <utility>

LocalStore& LocalStore::Get() {
    static LocalStore store;
    return store;
}

const char* LocalStore::ReasonName(FailureReason reason) {
    switch (reason) {
        case FailureReason::UserCancelled:
            return "UserCancelled";
        case FailureReason::PaymentDeclined:
            return "PaymentDeclined";
        case FailureReason::ProductUnavailable:
            return "ProductUnavailable";
        case FailureReason::Unknown:
            break;
    }
    return "Unknown";
}

void LocalStore::Initialize(IListener* newListener, std::vector<Product> products) {
    listener = newListener;
    catalogue = std::move(products);
    if (catalogue.empty()) {
        initialized = false;
        if (listener) listener->OnInitializeFailed("NoProductsAvailable");
        return;
    }
    initialized = true;
    if (listener) listener->OnInitialized();
    // Comes after OnInitialized, so the listener knows the store is ready before old receipts
    // reach it.
    RestoreTransactions();
}

void LocalStore::RemoveListener(IListener* old) {
    if (listener == old) listener = nullptr;
}

const LocalStore::Product* LocalStore::FindProduct(const std::string& id) const {
    auto it = std::find_if(catalogue.begin(), catalogue.end(), [&](const Product& p) { return p.id == id; });
    return it == catalogue.end() ? nullptr : &*it;
}

bool LocalStore::InitiatePurchase(const std::string& productId) {
    const Product* product = FindProduct(productId);
    if (!initialized || !product || !product->availableToPurchase || waiting) return false;
    if (!queuedAnswers.empty()) {
        Answer answer = queuedAnswers.front();
        // The answer leaves the queue before Finish calls the listener, so a purchase started from
        // that call takes the next answer and not this one again.
        queuedAnswers.erase(queuedAnswers.begin());
        Finish(productId, answer);
        return true;
    }
    // Set before the dialog is shown, so an answer given from inside showConfirm finds the
    // purchase waiting instead of being queued.
    waiting = productId;
    if (showConfirm) showConfirm(*product);
    return true;
}

void LocalStore::AnswerPurchase(Answer answer) {
    if (!waiting) {
        queuedAnswers.push_back(answer);
        return;
    }
    std::string productId = *waiting;
    // Cleared before Finish, because InitiatePurchase refuses while something is waiting and the
    // listener may start another purchase at once.
    waiting.reset();
    if (hideConfirm) hideConfirm();
    Finish(productId, answer);
}

void LocalStore::Finish(const std::string& productId, Answer answer) {
    switch (answer) {
        case Answer::complete:
            Complete(productId);
            return;
        case Answer::cancel:
            if (listener) listener->OnPurchaseFailed(productId, FailureReason::UserCancelled);
            return;
        case Answer::fail:
            if (listener) listener->OnPurchaseFailed(productId, FailureReason::PaymentDeclined);
            return;
    }
}

void LocalStore::Complete(const std::string& productId) {
    // The store's own receipt number: unique across runs and machines, whatever clock the game is
    // told to use, because the game credits each number once for ever.
    if (session.empty()) {
        std::random_device device;
        auto now = std::chrono::system_clock::now().time_since_epoch();
        session = std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) + "-" +
                  std::to_string(device());
    }
    // Within one session the first receipt ends in ".1" and the next in ".2".
    Purchase purchase{productId, "LOCAL." + session + "." + std::to_string(nextTransaction++)};
    // Listed before the listener hears of it: a confirmation from inside ProcessPurchase must find
    // the receipt, or it would stay listed afterwards.
    unconfirmed.push_back(purchase);
    lastCompleted = purchase;
    if (listener) listener->ProcessPurchase(purchase);
}

bool LocalStore::CompleteOutside(const std::string& productId) {
    if (!FindProduct(productId)) return false;
    Complete(productId);
    return true;
}

bool LocalStore::ReportAgain() {
    if (!lastCompleted || !listener) return false;
    // A copy, because a purchase completed by the listener meanwhile overwrites lastCompleted. The
    // receipt number stays the same, even if it was confirmed before.
    Purchase again = *lastCompleted;
    listener->ProcessPurchase(again);
    return true;
}

bool LocalStore::RestoreTransactions() {
    if (!initialized) return false;
    // A copy: the listener confirms purchases while it hears them.
    std::vector<Purchase> open = unconfirmed;
    for (const Purchase& p : open)
        if (listener) listener->ProcessPurchase(p);
    return true;
}

void LocalStore::ConfirmPendingPurchase(const std::string& transactionId) {
    std::erase_if(unconfirmed, [&](const Purchase& p) { return p.transactionId == transactionId; });
}

// Also drops the listener, the dialog hooks and the session, so the next receipt gets a new
// session and number 1.
void LocalStore::ResetForTests() {
    *this = LocalStore();
}

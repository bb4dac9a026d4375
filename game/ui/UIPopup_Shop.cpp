/*
 * Lists the gold products and acts as the front of the store's purchase dialog. InitList creates
 * the items once, and Open refreshes them and lays out those that are active. For purchases
 * control runs the other way: the store calls the hooks set in Awake to show or hide the dialog,
 * and the two dialog buttons send the player's answer back to the store.
 */
#include "game/ui/UIPopup_Shop.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/core/NodeHelpers.h"
#include "game/data/TableManager.h"
#include "game/services/InAppPurchase.h"
#include "game/ui/UILanguageText.h"

namespace {
const engine::Registration<UIPopup_Shop> registration("UIPopup_Shop", [](auto& f) {
    RegisterPopupFields<UIPopup_Shop>(f);
    f.Field("contentsParent", &UIPopup_Shop::contentsParent)
        .Field("item", &UIPopup_Shop::item)
        .Field("confirm", &UIPopup_Shop::confirm)
        .Field("confirmText", &UIPopup_Shop::confirmText)
        .Field("buttonConfirm", &UIPopup_Shop::buttonConfirm)
        .Field("buttonCancel", &UIPopup_Shop::buttonCancel);
});

constexpr int kGoldCategory = 12;
constexpr int kConfirmWord = 310;
}  // namespace

void UIPopup_Shop::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_Shop>(buttonConfirm, &UIPopup_Shop::OnConfirm);
    WireTo<UIPopup_Shop>(buttonCancel, &UIPopup_Shop::OnCancel);
    SetActive(confirm, false);
    // The store's hooks can be called at times this popup does not control, so they hold a Ref and
    // test it instead of using a bare this.
    engine::Ref<UIPopup_Shop> self(this);
    LocalStore& store = LocalStore::Get();
    store.showConfirm = [self](const LocalStore::Product& product) {
        if (self) self->ShowConfirm(product);
    };
    store.hideConfirm = [self] {
        if (self) self->HideConfirm();
    };
    InAppPurchase::onGoldCredited = [](int gold) { RefreshHeaderGold(gold); };
}

void UIPopup_Shop::OnDestroy() {
    // The hooks are shared, not owned by this popup, so they are cleared here to keep the store
    // from calling into a destroyed shop.
    LocalStore& store = LocalStore::Get();
    store.showConfirm = nullptr;
    store.hideConfirm = nullptr;
    InAppPurchase::onGoldCredited = nullptr;
}

void UIPopup_Shop::InitList() {
    if (init) return;
    // Set before the checks below, so a later call does nothing even if no item could be built.
    init = true;
    if (!contentsParent || !item) return;
    for (const auto& [no, record] : TableManager::GetOrCreate()->ShopProductList) {
        if (!record) continue;
        engine::Node* n = engine::Instantiate(item.name, contentsParent.get());
        auto* entry = n ? n->GetComponent<UIScrollItem_ShopItem>() : nullptr;
        if (!entry) {
            engine::Log::Error("UIPopup_Shop: the item template " + item.name +
                               " has no UIScrollItem_ShopItem");
            // All products use the same template, so once the component is missing the rest would
            // fail too.
            return;
        }
        // Named by product, so scripts and readers can tell them apart.
        n->SetName("Product" + std::to_string(record->ProductNo));
        n->SetLocalPosition({0, 0, 0});
        n->SetLocalScale({1, 1, 1});
        entry->InitItem(*record);
        n->SetActive(true);
        itemList.emplace_back(entry);
    }
}

void UIPopup_Shop::Open() {
    HideConfirm();
    int shown = 0;
    for (auto& entry : itemList) {
        if (!entry) continue;
        // The refresh comes before the activeSelf test, which decides whether the item counts
        // towards the row.
        entry->RefreshItem(kGoldCategory);
        if (!entry->node().activeSelf()) continue;
        ++shown;
    }
    // The shown products in a row, centred.
    int index = 0;
    // A second pass is needed because centring depends on the final count. Three items land at x =
    // -194, 0 and 194; two land at -97 and 97. Inactive items take no index and so leave no gap.
    for (auto& entry : itemList) {
        if (!entry || !entry->node().activeSelf()) continue;
        if (auto* rect = entry->node().GetComponent<engine::ui::RectTransform>())
            rect->SetAnchoredPosition(
                {(static_cast<float>(index) - (static_cast<float>(shown) - 1) / 2) * kItemSpacing, 0});
        ++index;
    }
}

void UIPopup_Shop::ClosePopup() {
    // A purchase still waiting for the player's answer goes with the shop.
    if (LocalStore::Get().WaitingProduct()) LocalStore::Get().AnswerPurchase(LocalStore::Answer::cancel);
    HideConfirm();
}

void UIPopup_Shop::ShowConfirm(const LocalStore::Product& product) {
    // The product id stands in for the name when no listed item has that id as its
    // ProductCodeGoogle.
    std::string name = product.id;
    for (auto& entry : itemList)
        if (entry && entry->info.ProductCodeGoogle == product.id) name = LanguageWord(entry->info.Name);
    if (confirmText)
        confirmText->SetText(LanguageWord(kConfirmWord) + "\n" + name + "  " + product.localizedPriceString);
    SetActive(confirm, true);
}

void UIPopup_Shop::HideConfirm() {
    SetActive(confirm, false);
}

void UIPopup_Shop::OnConfirm() {
    PlayClick();
    // The handler leaves the dialog open itself; hiding it comes through the store's hideConfirm
    // hook.
    LocalStore::Get().AnswerPurchase(LocalStore::Answer::complete);
}

void UIPopup_Shop::OnCancel() {
    PlayClick();
    LocalStore::Get().AnswerPurchase(LocalStore::Answer::cancel);
}

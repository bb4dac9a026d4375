/*
 * Shows one shop product and starts its purchase. InitItem copies the table record into info;
 * RefreshItem and OnBuyItem work from that copy, so InitItem has to come first. The row starts
 * with the table's price, and RefreshItem replaces it once the store can supply one. Buying only
 * hands the product code to the store.
 */
#include "game/ui/UIScrollItem_ShopItem.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/TextFormat.h"
#include "engine/platform/Network.h"
#include "game/core/NodeHelpers.h"
#include "game/presentation/SoundManager.h"
#include "game/services/InAppPurchase.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UIGoodsList.h"
#include "game/ui/UILanguageText.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIScrollItem_ShopItem> registration("UIScrollItem_ShopItem", [](auto& f) {
    f.Field("Goods", &UIScrollItem_ShopItem::Goods)
        .Field("ItemName", &UIScrollItem_ShopItem::ItemName)
        .Field("ItemIcon", &UIScrollItem_ShopItem::ItemIcon)
        .Field("ItemAmount", &UIScrollItem_ShopItem::ItemAmount)
        .Field("ItemBonusAmount", &UIScrollItem_ShopItem::ItemBonusAmount)
        .Field("ItemPrice", &UIScrollItem_ShopItem::ItemPrice)
        .Field("Best", &UIScrollItem_ShopItem::Best)
        .Field("Popular", &UIScrollItem_ShopItem::Popular)
        .Field("buttonBuy", &UIScrollItem_ShopItem::buttonBuy);
});

constexpr int kGoldCategory = 12;
constexpr int kOfflineWord = 430;

void SetText(const engine::Ref<engine::ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

void UIScrollItem_ShopItem::Awake() {
    if (!buttonBuy) return;
    // The listener tests this reference on every click instead of relying on a bare this pointer.
    engine::Ref<UIScrollItem_ShopItem> self(this);
    buttonBuy->AddListener([self] {
        if (self) self->OnBuyItem();
    });
}

// A null storePrice means the store has no price, and the table's number is formatted instead. A
// store price is passed through unchanged.
std::string UIScrollItem_ShopItem::PriceText(const std::string* storePrice, float tablePrice) {
    return storePrice ? *storePrice : engine::FormatGeneral(tablePrice);
}

void UIScrollItem_ShopItem::InitItem(const TableShopInfo& record) {
    // The copy frees later refreshes and purchases from the lifetime of the caller's record.
    info = record;
    if (UIGoodsList* pool = UIGoodsList::instance()) pool->SetGoodsItem(Goods.get(), info.Goods);
    SetLanguageText(ItemName, info.Name);
    SetText(ItemAmount, std::to_string(info.Amount));
    // A bonus of 0 is written as "+0" here; RefreshItem is what hides that line.
    SetText(ItemBonusAmount, "+" + std::to_string(info.BonusAmount));
    // The store is not asked at this point, so the table price stands until the first RefreshItem.
    SetText(ItemPrice, PriceText(nullptr, info.Price));
    // Only gold products have their icon set from the config; for other types ItemIcon keeps the
    // sprite it already has.
    if (info.ItemType == static_cast<int>(RewardItemType::gold) && ItemIcon)
        if (UIConfig* config = UIConfig::instance()) ItemIcon->sprite = config->goldIcon;
    SetActive(Best, false);
    SetActive(Popular, false);
}

void UIScrollItem_ShopItem::RefreshItem(int type) {
    // The row switches itself on or off before anything else. A row of another category returns
    // early with its old texts, which are renewed when its own category is next shown.
    node().SetActive(info.ProductCategory == type);
    if (info.ProductCategory != type) return;
    SetLanguageText(ItemName, info.Name);
    std::optional<std::string> storePrice;
    if (InAppPurchase* store = InAppPurchase::instance())
        storePrice = store->GetPriceInfo(info.ProductCodeGoogle);
    // The pointer refers to the local optional and is needed only during this call, as PriceText
    // returns its own string.
    SetText(ItemPrice, PriceText(storePrice ? &*storePrice : nullptr, info.Price));
    // Only a bonus worth showing gets its line.
    if (ItemBonusAmount) ItemBonusAmount->node().SetActive(info.BonusAmount > 0);
}

void UIScrollItem_ShopItem::OnBuyItem() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    // The connection is tested before the store is involved, so an offline tap plays the click and
    // opens the notice but starts no purchase. If there is no popup manager, the tap ends without
    // a notice.
    if (!engine::Network::IsReachable()) {
        if (UIManager* ui = UIManager::instance(); ui && ui->GetPopup())
            ui->GetPopup()->OpenPopup_Notice(UIPopupOKStype::OKOnly, kOfflineWord, nullptr);
        return;
    }
    // The store credits the gold of a completed purchase itself (once per receipt, also when it
    // completes later); the header counts it up through InAppPurchase::onGoldCredited.
    if (InAppPurchase* store = InAppPurchase::instance())
        store->BuyProductID(info.ProductCodeGoogle, nullptr);
}

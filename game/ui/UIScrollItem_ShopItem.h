#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/TableRecords.h"

// One product of the gold shop: its goods display, name, gold and bonus, and the price the store
// gives (the table's price when the store has none). The buy button starts the purchase.
class UIScrollItem_ShopItem : public engine::Component {
public:
    void InitItem(const TableShopInfo& record);
    // Shows the product only when its category is TYPE, with its name and price brought up to date.
    void RefreshItem(int type);
    int GetProductNo() const { return info.ProductNo; }
    void OnBuyItem();

    engine::Ref<engine::Node> Goods;
    engine::Ref<engine::ui::Text> ItemName;
    engine::Ref<engine::ui::Image> ItemIcon;
    engine::Ref<engine::ui::Text> ItemAmount, ItemBonusAmount, ItemPrice;
    engine::Ref<engine::Node> Best, Popular;
    engine::Ref<engine::ui::Button> buttonBuy;
    TableShopInfo info;

    // The price text for a store price (or none) and the table's price.
    static std::string PriceText(const std::string* storePrice, float tablePrice);

    void Awake() override;
};

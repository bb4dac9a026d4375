#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/services/LocalStore.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UIScrollItem_ShopItem.h"

// The gold shop: one item per product of the shop table, the gold products shown, each with the
// store's price. It also draws the store's confirm dialog ("Confirm"), which asks the player to
// buy or cancel before the store completes a purchase.
class UIPopup_Shop : public UIPopup {
public:
    // Builds the product items once (from the popup layer's Init).
    void InitList();
    void Open();
    void ClosePopup() override;

    engine::Ref<engine::Node> contentsParent;
    engine::TemplateRef item;
    std::vector<engine::Ref<UIScrollItem_ShopItem>> itemList;
    bool init = false;

    // The store's confirm dialog.
    engine::Ref<engine::Node> confirm;
    engine::Ref<engine::ui::Text> confirmText;
    engine::Ref<engine::ui::Button> buttonConfirm, buttonCancel;

    void ShowConfirm(const LocalStore::Product& product);
    void HideConfirm();
    void OnConfirm();
    void OnCancel();

    static constexpr float kItemSpacing = 194.0f;

    void Awake() override;
    void OnDestroy() override;
};

#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "game/ui/UIGoldGem.h"
#include "game/ui/UIUserLv.h"

// The header shown over every screen: the gold counter and the grade widget.
class UIGlobal : public engine::Component {
public:
    void InitUI();
    void ShowGoldGem(bool enable);
    void ShowLvExp(bool enable);
    UIGoldGem* GetGoldGem() const { return UI_GoldGem.get(); }
    UIUserLv* GetLvExp() const { return LvExp.get(); }

    engine::Ref<UIGoldGem> UI_GoldGem;
    engine::Ref<UIUserLv> LvExp;
    // The "+" beside the gold counter: opens the gold shop.
    engine::Ref<engine::ui::Button> buttonShop;

    void Awake() override;
    void OnShop();
};

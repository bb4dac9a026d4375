#include "game/ui/UIGlobal.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/profile/UserDataManager.h"

namespace {
const engine::Registration<UIGlobal> registration("UIGlobal", [](auto& f) {
    f.Field("UI_GoldGem", &UIGlobal::UI_GoldGem).Field("LvExp", &UIGlobal::LvExp);
});
}  // namespace

void UIGlobal::InitUI() {
    if (UserDataManager* profile = UserDataManager::instance())
        if (UI_GoldGem) UI_GoldGem->SetGold(profile->GetGold());
}

void UIGlobal::ShowGoldGem(bool enable) {
    if (UI_GoldGem) UI_GoldGem->node().SetActive(enable);
}

void UIGlobal::ShowLvExp(bool enable) {
    if (LvExp) LvExp->node().SetActive(enable);
}

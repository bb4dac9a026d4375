/*
 * Drives the header: it wires the shop button to the popup manager, fills the gold counter from
 * the profile and switches the two header widgets on or off. Each step checks the singletons and
 * widgets it uses and does nothing when one is missing.
 */
#include "game/ui/UIGlobal.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Node.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {
const engine::Registration<UIGlobal> registration("UIGlobal", [](auto& f) {
    f.Field("UI_GoldGem", &UIGlobal::UI_GoldGem)
        .Field("LvExp", &UIGlobal::LvExp)
        .Field("buttonShop", &UIGlobal::buttonShop);
});
}  // namespace

void UIGlobal::Awake() {
    if (!buttonShop) return;
    engine::Ref<UIGlobal> self(this);
    // The listener tests its Ref on each click, so it does nothing once that Ref is empty.
    buttonShop->AddListener([self] {
        if (self) self->OnShop();
    });
}

void UIGlobal::OnShop() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
    if (UIManager* ui = UIManager::instance(); ui && ui->GetPopup()) ui->GetPopup()->OpenPopup_Shop();
}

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

/*
 * Hides the header's gold and grade while the popup is up and shows them again when it leaves;
 * Open and ClosePopup are the two halves of that switch.
 */
#include "game/ui/UIPopup_LevelUpCharacter.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/NodeHelpers.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIGoldGem.h"
#include "game/ui/UIManager.h"

namespace {
const engine::Registration<UIPopup_LevelUpCharacter> registration("UIPopup_LevelUpCharacter", [](auto& f) {
    RegisterPopupFields<UIPopup_LevelUpCharacter>(f);
    f.Field("buttonOK", &UIPopup_LevelUpCharacter::buttonOK);
});

void ShowHeader(bool show) {
    UIManager* ui = UIManager::instance();
    UIGlobal* header = ui ? ui->GetGlobalUI() : nullptr;
    if (!header) return;
    // The gold display may be absent; the grade is switched all the same.
    if (UIGoldGem* gold = header->GetGoldGem()) SetActive(gold->Gold, show);
    header->ShowLvExp(show);
}
}  // namespace

void UIPopup_LevelUpCharacter::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_LevelUpCharacter>(buttonOK, &UIPopup_LevelUpCharacter::OnClose);
}

void UIPopup_LevelUpCharacter::Open() {
    ShowHeader(false);
}

void UIPopup_LevelUpCharacter::OnClose() {
    PlayClick();
    // The header is not restored here but in ClosePopup, which other ways of closing reach too.
    OnClosePopup();
}

void UIPopup_LevelUpCharacter::ClosePopup() {
    ShowHeader(true);
}

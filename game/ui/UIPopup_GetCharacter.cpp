/*
 * Presents one fighter at a time and reports back when the player confirms. Open takes a model
 * from FighterShowcase and keeps it in createCharacter; ClosePopup hands it back. The finish
 * callback is run by OnClose alone, after the close.
 */
#include "game/ui/UIPopup_GetCharacter.h"

#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "game/data/TableManager.h"
#include "game/ui/FighterShowcase.h"
#include "game/ui/UIGlobal.h"
#include "game/ui/UIManager.h"

namespace {
const engine::Registration<UIPopup_GetCharacter> registration("UIPopup_GetCharacter", [](auto& f) {
    RegisterPopupFields<UIPopup_GetCharacter>(f);
    f.Field("characterPos", &UIPopup_GetCharacter::characterPos)
        .Field("characterName", &UIPopup_GetCharacter::characterName)
        .Field("buttonOK", &UIPopup_GetCharacter::buttonOK);
});
// The model turns on its pedestal, so it keeps its depth: a flat model would vanish edge-on.
constexpr float kShowcaseScale = 150.0f;
}  // namespace

void UIPopup_GetCharacter::Awake() {
    UIPopup::Awake();
    WireTo<UIPopup_GetCharacter>(buttonOK, &UIPopup_GetCharacter::OnClose);
}

void UIPopup_GetCharacter::Open(int no, std::function<void(int)> finish) {
    characterNo = no;
    finishCallback = std::move(finish);
    if (const TableCharacterInfo* record = TableManager::GetOrCreate()->GetCharacterInfo(no))
        if (characterName) characterName->SetText(record->Name);
    // A model still held from an earlier Open goes back first, so that reopening for another
    // fighter does not leave two on the pedestal.
    FighterShowcase::Return(createCharacter, true);
    if (engine::Node* model = FighterShowcase::Show(no, characterPos.get(),
                                                    {kShowcaseScale, kShowcaseScale, kShowcaseScale}, true))
        createCharacter = model;
    ShowGold();
}

void UIPopup_GetCharacter::OnClose() {
    PlayClick();
    // Taken first: the callback may open this popup again for the next fighter.
    auto finish = std::exchange(finishCallback, nullptr);
    // The close must be over before the callback runs: if that opens this popup for the next
    // fighter, a later close would take the new one down.
    OnClosePopup();
    if (finish) finish(1);
}

void UIPopup_GetCharacter::ClosePopup() {
    FighterShowcase::Return(createCharacter, true);
    ShowGold();
}

void UIPopup_GetCharacter::ShowGold() {
    if (UIManager* ui = UIManager::instance())
        if (UIGlobal* header = ui->GetGlobalUI())
            if (UIGoldGem* gold = header->GetGoldGem()) gold->Show(0, 1);
}

/*
 * Passes a close-button click on to the popup layer; without one, closing does nothing.
 */
#include "game/ui/UIPopup.h"

#include "game/presentation/SoundManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

void UIPopup::OnClosePopup() {
    if (UIManager* ui = UIManager::instance())
        if (UIPopupManager* popups = ui->GetPopup()) popups->ClosePopup(false);
}

void UIPopup::Awake() {
    WireTo<UIPopup>(closeButton, &UIPopup::OnCloseButton);
}

void UIPopup::OnCloseButton() {
    PlayClick();
    // A virtual call, so overriding OnClosePopup also changes what the close button does.
    OnClosePopup();
}

void UIPopup::PlayClick() {
    if (SoundManager* sound = SoundManager::instance()) sound->PlayButtonClick();
}

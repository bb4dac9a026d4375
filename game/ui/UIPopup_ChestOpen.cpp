#include "game/ui/UIPopup_ChestOpen.h"

#include "game/ui/UIMain.h"
#include "game/ui/UIManager.h"

namespace {
void ShowLobbyChestBox(bool enable) {
    if (UIManager* ui = UIManager::instance())
        if (UIMain* lobby = ui->GetMainUI()) lobby->ShowChestBox(enable);
}
}  // namespace

void UIPopup_ChestOpen::Open(const FindChestList& reward) {
    rewardList = reward;
    ShowLobbyChestBox(false);
}

// Showing the box again starts the next chest's timer.
void UIPopup_ChestOpen::ClosePopup() {
    ShowLobbyChestBox(true);
}

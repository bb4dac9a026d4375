#pragma once
#include "engine/ui/Button.h"
#include "game/ui/UIPopup.h"

// Tells the player that fighters can now be unlocked by grade. While it is open the header's gold
// and grade give way to it; closing brings them back.
class UIPopup_LevelUpCharacter : public UIPopup {
public:
    void Open();
    void OnClose();
    // Closed another way (the panel's cross, the back key): the header comes back all the same.
    void ClosePopup() override;

    engine::Ref<engine::ui::Button> buttonOK;

    void Awake() override;
};

#pragma once
#include "game/ui/UIPopup.h"

// Tells the player that fighters can now be unlocked by grade.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_LevelUpCharacter : public UIPopup {
public:
    void Open() {}
};

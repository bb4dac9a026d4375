#pragma once
#include "game/ui/UIPopup.h"

// Tells the player that fighters can now be unlocked by grade.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_LevelUpCharacter : public UIPopup {
public:
    void Open() {}
};

#pragma once
#include "game/ui/UIPopup.h"

// The review request.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_Rate : public UIPopup {
public:
};

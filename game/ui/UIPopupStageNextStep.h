#pragma once
#include "game/ui/UIPopup.h"

// Between two steps of a stage: the next step's offer.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopupStageNextStep : public UIPopup {
public:
    void Open(int currentStep) { step = currentStep; }

    int step = 0;
};

#pragma once
#include "game/ui/UIPopup.h"

// Between two steps of a stage: the next step's offer.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopupStageNextStep : public UIPopup {
public:
    void Open(int currentStep) { step = currentStep; }

    int step = 0;
};

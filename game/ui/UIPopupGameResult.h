#pragma once
#include "game/ui/GameResultInfo.h"
#include "game/ui/UIPopup.h"

// The result of a run.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopupGameResult : public UIPopup {
public:
    void Open(const GameResultInfo& info) { resultInfo = info; }

    GameResultInfo resultInfo;
};

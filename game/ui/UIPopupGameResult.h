#pragma once
#include "game/ui/GameResultInfo.h"
#include "game/ui/UIPopup.h"

// The result of a run.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopupGameResult : public UIPopup {
public:
    void Open(const GameResultInfo& info) { resultInfo = info; }

    GameResultInfo resultInfo;
};

#pragma once
#include <string>

#include "game/ui/UIPopup.h"

// The leaderboard.
// Its panel, content and buttons come with its own screen; until then Open only keeps what it was
// given and the panel's close button closes it.
class UIPopup_Ranking : public UIPopup {
public:
    void ShowRankData() {}
    void InitList() {}
    void UpdateMyInfo(const std::string& userKey) { myUserKey = userKey; }

    std::string myUserKey;
};

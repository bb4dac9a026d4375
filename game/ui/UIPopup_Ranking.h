#pragma once
#include <string>

#include "game/ui/UIPopup.h"

// The leaderboard.
// FIXME: placeholder. It shows an empty panel that its close button closes, and does no more than
// the code below.
class UIPopup_Ranking : public UIPopup {
public:
    void ShowRankData() {}
    void InitList() {}
    void UpdateMyInfo(const std::string& userKey) { myUserKey = userKey; }

    std::string myUserKey;
};

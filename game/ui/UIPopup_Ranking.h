#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "game/online/VantorRankInfo.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UIScrollItem_RankItem.h"
#include "game/ui/UIScrollView_Rank.h"

// The global leaderboard: the player's own row on top and the ranking below it, page by page in
// a recycling list; scrolling to the end of what is loaded fetches the next page, up to the
// leaderboard's RankingMaxPage. The rows stay between openings; a full reload happens at most
// once in 20 seconds. When the first page cannot be had the error display shows instead.
class UIPopup_Ranking : public UIPopup {
public:
    void InitList();
    void ShowRankData();
    void ShowNextPage();
    void ShowPrevPage() {}
    // Within 20 seconds of the last reload: the player's loaded row (USERKEY at the player's
    // rank) shows the profile's nickname.
    void UpdateMyInfo(const std::string& userKey);

    static constexpr double kReloadSeconds = 20;

    engine::Ref<UIScrollItem_RankItem> myRankInfo;
    engine::Ref<UIScrollView_Rank> scrollViewRank;
    engine::Ref<engine::Node> error, loading;
    std::vector<VantorRankUserInfo> itemList;
    int currentPage = 0;
    int maxPage = 999999;
    float lastRequestTime = 0;
    bool init = false;

    void Awake() override;
    void Update() override;

private:
    void FillMyRow();
    bool ReloadedRecently() const;
    void Show(const engine::Ref<engine::Node>& node, bool show);
    // Counts full reloads, so a page that answers after a newer reload is not appended to it.
    int reloadNumber = 0;
    // Answers the page asked for last as "none" when the leaderboard has no page request on its
    // way any more and it never called back (a reply it could not read).
    std::function<void()> answerUnanswered;
};

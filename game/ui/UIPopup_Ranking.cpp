/*
 * Loads the leaderboard page by page into itemList and hands the list to the scroll view.
 * ShowRankData starts over from page 0 and ShowNextPage appends; InitList must have run for
 * scrolling to reach the latter. Each request leaves its callback in answerUnanswered too, so that
 * Update can end the wait with a null page. The loading display doubles as the busy flag, and
 * reloadNumber sorts out late replies.
 */
#include "game/ui/UIPopup_Ranking.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "game/online/RankDataManager.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIMessageProcess.h"

namespace {
const engine::Registration<UIPopup_Ranking> registration("UIPopup_Ranking", [](auto& f) {
    RegisterPopupFields<UIPopup_Ranking>(f);
    f.Field("myRankInfo", &UIPopup_Ranking::myRankInfo)
        .Field("scrollViewRank", &UIPopup_Ranking::scrollViewRank)
        .Field("error", &UIPopup_Ranking::error)
        .Field("loading", &UIPopup_Ranking::loading);
});

double Now() {
    return engine::Time::realtimeSinceStartup();
}
}  // namespace

void UIPopup_Ranking::Awake() {
    UIPopup::Awake();
    Show(error, false);
    Show(loading, false);
}

void UIPopup_Ranking::Show(const engine::Ref<engine::Node>& node, bool show) {
    if (node) node->SetActive(show);
}

void UIPopup_Ranking::InitList() {
    if (!scrollViewRank) return;
    scrollViewRank->InitList();
    engine::Ref<UIPopup_Ranking> self(this);
    scrollViewRank->SetPageCallback(
        [self] {
            if (self) self->ShowPrevPage();
        },
        [self] {
            if (self) self->ShowNextPage();
        });
    init = true;
}

// Uses what the managers hold at the moment, so it runs twice per reload: at once with the known
// rank, and again when the fresh rank arrives. Without a manager its fields keep their defaults.
void UIPopup_Ranking::FillMyRow() {
    if (!myRankInfo) return;
    VantorRankUserInfo mine;
    if (const UserDataManager* profile = UserDataManager::instance()) {
        mine.UserName = profile->GetNickName();
        mine.CountryCode = profile->GetCountryCode();
    }
    if (const RankDataManager* rank = RankDataManager::instance()) {
        mine.Rank = rank->GetMyRank();
        mine.Score = rank->GetMyScore();
    }
    myRankInfo->SetRankInfo(mine);
}

// A lastRequestTime of 0 means nothing was loaded yet. After a reload at 100 seconds this is true
// at 115 and false from 120 on.
bool UIPopup_Ranking::ReloadedRecently() const {
    return lastRequestTime > 0 && Now() - lastRequestTime < kReloadSeconds;
}

void UIPopup_Ranking::ShowRankData() {
    FillMyRow();
    if (ReloadedRecently()) return;
    RankDataManager* rank = RankDataManager::instance();
    UserDataManager* profile = UserDataManager::instance();
    const std::string userKey = profile ? profile->GetFullUserKey() : std::string();
    engine::Ref<UIPopup_Ranking> self(this);
    if (rank)
        rank->RequestGetMyRank(userKey, [self](int) {
            if (!self) return;
            self->FillMyRow();
            if (UIMessageProcess* bus = UIMessageProcess::GetOrCreate())
                bus->ProcessMessage(UIMessage(UIMessageDefine::MyRankLoad));
        });

    // The time of asking counts, not that of the reply, so a failed reload also holds off the next
    // one for kReloadSeconds.
    lastRequestTime = static_cast<float>(Now());
    if (scrollViewRank) scrollViewRank->node().SetActive(false);
    Show(loading, true);
    currentPage = 0;
    itemList.clear();
    // The callback keeps its own copy of the number. If reload 3 starts while the page of reload 2
    // is still on its way, that page finds 2 against 3 and is dropped.
    const int reload = ++reloadNumber;
    auto answer = [self, reload](const VantorRankInfo* page) {
        UIPopup_Ranking* popup = self.get();
        if (!popup || reload != popup->reloadNumber) return;
        // The reply has come, so Update must not answer the same request a second time.
        popup->answerUnanswered = nullptr;
        popup->Show(popup->loading, false);
        if (!page) {
            popup->Show(popup->error, true);
            return;
        }
        popup->currentPage = page->pageCurrent;
        popup->maxPage = page->pageMax;
        if (popup->scrollViewRank) popup->scrollViewRank->node().SetActive(true);
        popup->itemList.insert(popup->itemList.end(), page->rankUserList.begin(), page->rankUserList.end());
        if (popup->scrollViewRank) popup->scrollViewRank->SetRankInfo(popup->itemList);
        popup->Show(popup->error, false);
    };
    // Set before the request goes out: a callback that ran at once would clear it, and setting it
    // afterwards would leave a stale one behind.
    answerUnanswered = [answer] { answer(nullptr); };
    // Without a leaderboard manager the null page leads straight to the error display.
    if (rank)
        rank->RequestGetRankList(userKey, 0, answer);
    else
        answer(nullptr);
}

void UIPopup_Ranking::Update() {
    if (!answerUnanswered) return;
    RankDataManager* rank = RankDataManager::instance();
    if (rank && rank->PageRequestsRunning() > 0) return;
    // The server's reply could not be read: no page comes, and the popup must not wait for one.
    auto answer = std::move(answerUnanswered);
    // A moved-from std::function need not be empty, so it is cleared by hand. The call goes
    // through the local one because the callback resets answerUnanswered, which would destroy it
    // while it runs.
    answerUnanswered = nullptr;
    answer();
}

void UIPopup_Ranking::ShowNextPage() {
    RankDataManager* rank = RankDataManager::instance();
    // Pages count from 0, so a RankingMaxPage of 5 allows pages 0 to 4: on page 4 the next would
    // be 5, and nothing is asked.
    if (!rank || currentPage + 1 >= rank->RankingMaxPage) return;
    // A page on its way: the scroll that asks again must not skip past it.
    if (loading && loading->activeSelf()) return;
    currentPage += 1;
    // maxPage comes from the last page received and is itself still allowed. If it is 2, a step
    // from 2 to 3 is taken back and no request goes out.
    if (currentPage > maxPage) {
        currentPage = maxPage;
        return;
    }
    Show(loading, true);
    const int requested = currentPage;
    // The number is copied but not raised, as the page belongs to the current reload; a full
    // reload started meanwhile makes it stale.
    const int reload = reloadNumber;
    const UserDataManager* profile = UserDataManager::instance();
    engine::Ref<UIPopup_Ranking> self(this);
    auto answer = [self, reload, requested](const VantorRankInfo* page) {
        UIPopup_Ranking* popup = self.get();
        if (!popup || reload != popup->reloadNumber) return;
        popup->answerUnanswered = nullptr;
        popup->Show(popup->loading, false);
        if (!page) {
            // Scrolling to the end again asks for the same page.
            popup->currentPage = requested - 1;
            return;
        }
        popup->currentPage = page->pageCurrent;
        popup->maxPage = page->pageMax;
        popup->itemList.insert(popup->itemList.end(), page->rankUserList.begin(), page->rankUserList.end());
        if (popup->scrollViewRank) popup->scrollViewRank->UpdateRankInfo(popup->itemList);
    };
    answerUnanswered = [answer] { answer(nullptr); };
    rank->RequestGetRankList(profile ? profile->GetFullUserKey() : std::string(), requested, answer);
}

void UIPopup_Ranking::UpdateMyInfo(const std::string& userKey) {
    // Once the rows are older than that, the next ShowRankData fetches them all again, so patching
    // them is not needed.
    if (!ReloadedRecently()) return;
    const RankDataManager* rank = RankDataManager::instance();
    const UserDataManager* profile = UserDataManager::instance();
    if (!rank || !profile) return;
    for (VantorRankUserInfo& row : itemList) {
        // Rank and key must both match. Only the loaded copy of the row changes; nothing is sent
        // to the leaderboard from here.
        if (row.Rank == rank->GetMyRank() && row.UserKey == userKey) {
            row.UserName = profile->GetNickName();
            if (scrollViewRank) scrollViewRank->UpdateRankInfo(itemList);
            return;
        }
    }
}

#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "game/core/SceneSingleton.h"
#include "game/online/VantorRankInfo.h"

class UserDataManager;

enum class RankServerType : int { Server_Test = 0, Server_Main = 1 };

// The leaderboard client. Every request is a URL-encoded form POST to ServerAddress + a path,
// answered by a short text of '&'-separated fields (RankReply reads them); each runs as a
// routine on this manager and reports through its callback on a later frame. Most requests try
// once more after a network failure.
//
// The game also keeps its own entry on the board up to date: at the end of every run it posts
// the profile's total earned experience (PostScore), and when the nickname changes it moves the
// entry to the new full user key. Neither needs the server to be there at that moment: what the
// server has not taken yet waits in the preferences store and goes out when the server answers
// again, so a player who is offline just keeps playing. A profile that has no user key yet gets
// one from the server first (checkUserKey with an empty key), so that the entry is the player's
// own and not every player's of the same nickname.
class RankDataManager : public SceneSingleton<RankDataManager> {
public:
    // Page requests sent and not yet come back (a reply the page cannot be read from calls
    // nothing back, so a caller waiting for a page learns here that none is on its way).
    int PageRequestsRunning() const { return pageRequestsRunning; }

    using PageCallback = std::function<void(const VantorRankInfo*)>;

    void RequestCheckUserKey(const std::string& userKey,
                             std::function<void(int, std::optional<std::string>)> sendResult);
    // Sends nothing unless USERID is longer than 13 characters.
    void RequestSendScore(const std::string& userID, int score, std::function<void(int)> sendResult);
    void RequestGetMyRank(const std::string& userID, std::function<void(int)> sendResult);
    // SENDRESULT gets the manager's page record (the same one every time; copy what you keep),
    // or none when the page could not be had.
    void RequestGetRankList(const std::string& userID, int page, PageCallback sendResult);
    void RequestChangeNickName(const std::string& userIDPrev, const std::string& userIDNew,
                               std::function<void(int)> sendResult);
    void RequestGetPrevSeason(const std::string& userID, std::function<void(int, int)> sendResult);
    void RequestGetSeasonInfo(std::function<void(int)> sendResult);

    int GetMyRank() const { return myRank; }
    int GetMyRankPrev() const { return myRankPrev; }
    int GetMyScore() const { return myScore; }
    const VantorRankInfo* GetRankList() const { return rankList.get(); }

    // The player's entry: SCORE waits as the score to post and goes out now if it can.
    void PostScore(int score);
    // Sends what waits (a user key to fetch, a rename of the entry, then the score) unless a send
    // is on its way.
    void SyncPending();
    bool HasPending() const;

    // Preference keys of what waits for the server: the score not yet taken, and the full user
    // key the entry was last posted under.
    static constexpr const char* kPendingScoreKey = "RankPendingScore";
    static constexpr const char* kEntryKeyKey = "RankEntryKey";
    static constexpr int kMaxTries = 2;

    std::string GameCode;
    std::string BoardName;
    std::string BoardNamePrev;
    RankServerType serverType = RankServerType::Server_Main;
    std::string ServerAddress;
    // The two base addresses; the "rankServerTest" and "rankServerMain" settings when the scene
    // sets none.
    std::string serverAddressTest;
    std::string serverAddressMain;
    float rankRefreshMinTime = 30;
    int RankingMaxPage = 10;
    // How long (real seconds) a waiting score or rename rests after a failed send.
    float pendingRetrySeconds = 30;
    int myRankPrev = 0;
    int myRank = 0;
    int myScore = 0;
    std::unique_ptr<VantorRankInfo> rankList;
    bool refreshRankListFlag = true;
    float refreshRankListTime = 0;
    engine::HttpOptions httpOptions{5000, 15000, 1024 * 1024};

protected:
    void Init() override;
    void Start() override;
    void Update() override;

private:
    // One exchange with the server: POSTs FORM to PATH, and after a network failure ("Rank Error "
    // and the reason in the log) tries again until TRIES are spent. DONE gets the reply, or none
    // when every try failed.
    engine::Routine Exchange(std::string path, engine::Http::Form form, int tries,
                             std::function<void(const engine::HttpReply*)> done);
    void Send(const char* path, engine::Http::Form form, int tries,
              std::function<void(const engine::HttpReply*)> done);
    void TakeRank(int rank, int score);
    void DropRankList();
    // A send of what waits came back; FAILED when the server could not be reached.
    void PendingSent(bool failed);

    void HookProfile();

    bool syncing = false;
    int pageRequestsRunning = 0;
    double nextSyncTime = 0;
    engine::Ref<UserDataManager> hookedProfile;
};

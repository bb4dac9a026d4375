/*
 * Talks to the leaderboard server and keeps the player's own entry there up to date. A request
 * builds its form and hands it to Send, which starts Exchange as a routine; the reply, or null
 * after the last failed try, comes back to a lambda that reads it with RankReply and calls the
 * caller's callback. The entry is kept by SyncPending, which sends one step at a time: user key,
 * rename, score. PendingSent then either goes on to the next step or sets the time of the next
 * try. The syncing flag keeps two such steps from overlapping, and the preferences store holds
 * what still waits.
 */
#include "game/online/RankDataManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "game/online/RankReply.h"
#include "game/profile/UserDataManager.h"

namespace {
// ServerAddress is left out on purpose of loading: Init works it out from serverType and the two
// addresses.
const engine::Registration<RankDataManager> registration("RankDataManager", [](auto& f) {
    f.Field("GameCode", &RankDataManager::GameCode)
        .Field("BoardName", &RankDataManager::BoardName)
        .Field("BoardNamePrev", &RankDataManager::BoardNamePrev)
        .Field("serverType", &RankDataManager::serverType)
        .Field("serverAddressTest", &RankDataManager::serverAddressTest)
        .Field("serverAddressMain", &RankDataManager::serverAddressMain)
        .Field("rankRefreshMinTime", &RankDataManager::rankRefreshMinTime)
        .Field("RankingMaxPage", &RankDataManager::RankingMaxPage)
        .Field("pendingRetrySeconds", &RankDataManager::pendingRetrySeconds);
});

using RankReply::PageResult;
using RankReply::ValuesResult;

double Now() {
    return engine::Time::realtimeSinceStartup();
}

// Ten characters of the key alphabet and a two-letter country code.
bool IsUserKey(std::string_view key) {
    // The alphabet has neither the letter O nor the digit 0. "ABCDEFGHI1KR" passes, while
    // "ABCDEFGHI0KR" fails at index 9.
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNPQRSTUVWXYZ123456789";
    if (key.size() != 12) return false;
    for (size_t i = 0; i < 10; ++i)
        if (kAlphabet.find(key[i]) == std::string_view::npos) return false;
    return key[10] >= 'A' && key[10] <= 'Z' && key[11] >= 'A' && key[11] <= 'Z';
}

// The public requests return straight after this without calling their callback, so their callers
// hear nothing of a reply that cannot be read. SyncPending logs the same way but still has to call
// PendingSent, or syncing would stay set.
void LogUnreadable(const char* routine, const std::string& why) {
    engine::Log::Error(routine);
    if (!why.empty()) engine::Log::Info("  " + why);
}
}  // namespace

void RankDataManager::Init() {
    // Whatever the scene leaves empty comes from the build settings.
    const engine::ISettings& settings = engine::Settings::Current();
    // A value set in the scene wins over the setting. When both are missing the field stays empty.
    auto fill = [&](std::string& field, const char* name) {
        if (field.empty())
            if (auto value = settings.GetString(name)) field = *value;
    };
    fill(GameCode, "rankGameCode");
    fill(BoardName, "rankBoardName");
    fill(BoardNamePrev, "rankBoardNamePrev");
    fill(serverAddressTest, "rankServerTest");
    fill(serverAddressMain, "rankServerMain");
    // The other way round from the strings above: the setting, when there is one, replaces the
    // scene's choice. It has to be read before the switch below picks the address.
    if (auto type = settings.GetInt("rankServerType")) serverType = static_cast<RankServerType>(*type);

    switch (serverType) {
        case RankServerType::Server_Test:
            ServerAddress = serverAddressTest;
            break;
        case RankServerType::Server_Main:
            ServerAddress = serverAddressMain;
            break;
        default:
            // A number that names neither server leaves no address. SyncPending then returns at
            // once, and Exchange answers each request with null.
            ServerAddress.clear();
            break;
    }
    // Paths are appended to the base address, so it ends in '/' even when a setting forgot it.
    if (!ServerAddress.empty() && ServerAddress.back() != '/') ServerAddress += '/';
}

// Hooks the profile if it is already there, and sends what an earlier session left waiting.
// Without a profile both calls do nothing, and Update takes over.
void RankDataManager::Start() {
    HookProfile();
    SyncPending();
}

// The profile is loaded a moment after the scene starts: the hook goes on as soon as it is there.
void RankDataManager::HookProfile() {
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    // The profile holds this callback and may outlive the manager, so it captures a Ref and checks
    // it instead of capturing the bare pointer.
    engine::Ref<RankDataManager> self(this);
    profile->onNickNameChanged = [self] {
        if (RankDataManager* m = self.get()) m->SyncPending();
    };
    // Remembered so that Update can tell when another profile has taken its place and needs the
    // hook as well.
    hookedProfile = profile;
}

// Retries what waits, at most once per pendingRetrySeconds. The next time is set before the
// attempt, so a call that finds nothing to send also rests. With the default of 30, an attempt at
// second 100 is followed by the next at 130, unless PostScore or a good RequestGetMyRank reply
// sets the time back to 0.
void RankDataManager::Update() {
    if (hookedProfile.get() != UserDataManager::instance()) HookProfile();
    if (syncing || Now() < nextSyncTime) return;
    nextSyncTime = Now() + pendingRetrySeconds;
    SyncPending();
}

// ---- one exchange

void RankDataManager::Send(const char* path, engine::Http::Form form, int tries,
                           std::function<void(const engine::HttpReply*)> done) {
    // Exchange takes its arguments by value: they live in the routine, which goes on after the
    // caller's own variables are gone. PATH becomes a std::string there for the same reason.
    StartRoutine(Exchange(path, std::move(form), tries, std::move(done)));
}

engine::Routine RankDataManager::Exchange(std::string path, engine::Http::Form form, int tries,
                                          std::function<void(const engine::HttpReply*)> done) {
    if (ServerAddress.empty()) {
        // Waiting a frame keeps DONE from running inside the call that made the request, so a
        // missing address reaches the caller later, as a network failure does.
        co_await engine::NextFrame();
        engine::Log::Error("Rank Error no leaderboard server address is set");
        done(nullptr);
        co_return;
    }
    const std::string url = ServerAddress + path;
    // The address and options are copied once, so every try of this exchange uses the same ones
    // even if the members change while it waits.
    const engine::HttpOptions options = httpOptions;
    for (int attempt = 1;; ++attempt) {
        // FORM is passed on without a move because a second try needs it again.
        std::shared_ptr<engine::HttpReply> reply = engine::Http::PostForm(url, form, options);
        co_await engine::Http::Wait(reply);
        // Only a network error is worth another try. Any other reply ends the exchange, whatever
        // its body says; judging the body is up to DONE.
        if (!reply->networkError) {
            done(reply.get());
            co_return;
        }
        engine::Log::Error("Rank Error " + reply->error);
        // With two tries, the first failure has attempt 1 and loops, and the second has attempt 2
        // and gives up with null. DONE is called exactly once on either way out.
        if (attempt >= tries) {
            done(nullptr);
            co_return;
        }
    }
}

// The old rank has to be saved before it is overwritten. With myRank 8, a reply of 5 gives
// previous 8 and current 5; a second reply of 5 gives 5 and 5, so the previous rank is that of the
// last reply, not the last different rank.
void RankDataManager::TakeRank(int rank, int score) {
    myRankPrev = myRank;
    myRank = rank;
    myScore = score;
    refreshRankListFlag = true;
}

// Frees the page record, which ends the life of the pointer that GetRankList and the page
// callbacks gave out. The next page that arrives makes a new record.
void RankDataManager::DropRankList() {
    if (rankList) rankList->rankUserList.clear();
    rankList.reset();
}

// ---- the requests

void RankDataManager::RequestCheckUserKey(const std::string& userKey,
                                          std::function<void(int, std::optional<std::string>)> sendResult) {
    // SENDRESULT is captured by value because the reply comes after this method has returned. An
    // empty callback is allowed.
    auto answer = [sendResult](int code, std::optional<std::string> key) {
        if (sendResult) sendResult(code, std::move(key));
    };
    Send("checkUserKey", {{"gameCode", GameCode}, {"userKey", userKey}}, 1,
         [answer](const engine::HttpReply* reply) {
             // Code 0 stands for no reply and for an empty body, and equally for a 0 sent by the
             // server; the caller cannot tell them apart.
             if (!reply || reply->body.empty()) return answer(0, std::nullopt);
             std::vector<std::string_view> fields = RankReply::Split(reply->body);
             // Split gives at least one field even for an empty text, so fields[0] exists.
             std::optional<int> code = RankReply::ParseInt(fields[0]);
             if (!code)
                 return LogUnreadable("RequestCheckUserKeyWWW Error", "the result code is not a number");
             // A code other than 1 is passed on without a key: "3&x" gives 3 and none. Only code 1
             // needs a second field.
             if (*code != 1) return answer(*code, std::nullopt);
             if (fields.size() < 2)
                 return LogUnreadable("RequestCheckUserKeyWWW Error", "the reply has no key");
             answer(1, RankReply::SanitizeUtf8(fields[1]));
         });
}

void RankDataManager::RequestSendScore(const std::string& userID, int score,
                                       std::function<void(int)> sendResult) {
    // An ID of 14 characters is the shortest that goes out. For a shorter one SENDRESULT is not
    // called either.
    if (userID.size() <= 13) return;
    engine::Ref<RankDataManager> self(this);
    Send("sendscore",
         {{"gameCode", GameCode},
          {"boardName", BoardName},
          {"userID", userID},
          {"score", std::to_string(score)}},
         kMaxTries, [self, sendResult](const engine::HttpReply* reply) {
             auto answer = [&](int code) {
                 if (sendResult) sendResult(code);
             };
             if (!reply) return answer(0);
             std::vector<int> values;
             std::string why;
             // For "1&5&1200" the values are 5 and 1200: rank 5 and score 1200 go to TakeRank, and
             // the caller gets 1 for success, not the rank.
             switch (RankReply::ParseValues(reply->body, 2, values, why)) {
                 case ValuesResult::ok:
                     // The manager may have been destroyed while the reply was on its way. Its
                     // ranks are then left alone, but the caller still gets its answer.
                     if (RankDataManager* m = self.get()) m->TakeRank(values[0], values[1]);
                     return answer(1);
                 case ValuesResult::empty:
                 case ValuesResult::failed:
                     return answer(0);
                 // A result code other than 0 and 1 ends here without a call to SENDRESULT.
                 case ValuesResult::ignored:
                     return;
                 case ValuesResult::malformed:
                     return LogUnreadable("RequestSendScoreWWW Error", why);
             }
         });
}

// Reads the same two values as RequestSendScore, but the callback gets the rank itself, with 0
// when there is no reply, an empty one or a refusal.
void RankDataManager::RequestGetMyRank(const std::string& userID, std::function<void(int)> sendResult) {
    engine::Ref<RankDataManager> self(this);
    Send("getmyrank", {{"gameCode", GameCode}, {"boardName", BoardName}, {"userID", userID}}, kMaxTries,
         [self, sendResult](const engine::HttpReply* reply) {
             auto answer = [&](int code) {
                 if (sendResult) sendResult(code);
             };
             if (!reply) return answer(0);
             std::vector<int> values;
             std::string why;
             switch (RankReply::ParseValues(reply->body, 2, values, why)) {
                 case ValuesResult::ok:
                     if (RankDataManager* m = self.get()) {
                         m->TakeRank(values[0], values[1]);
                         // The server answers again: what waits for it can go now.
                         m->nextSyncTime = 0;
                     }
                     return answer(values[0]);
                 case ValuesResult::empty:
                 case ValuesResult::failed:
                     return answer(0);
                 case ValuesResult::ignored:
                     return;
                 case ValuesResult::malformed:
                     return LogUnreadable("RequestGetMyRankWWW Error", why);
             }
         });
}

void RankDataManager::RequestGetRankList(const std::string& userID, int page, PageCallback sendResult) {
    // Cleared when the request goes out, not when it comes back, so a rank that arrives in between
    // sets the flag again and asks for a newer list.
    refreshRankListFlag = false;
    refreshRankListTime = 0;
    engine::Ref<RankDataManager> self(this);
    // Counted before sending and taken off first thing in the callback, ahead of every outcome, so
    // that the count also comes down for replies that call nothing back.
    ++pageRequestsRunning;
    Send("getrankpage",
         {{"gameCode", GameCode},
          {"boardName", BoardName},
          {"userID", userID},
          {"page", std::to_string(page)}},
         kMaxTries, [self, sendResult](const engine::HttpReply* reply) {
             RankDataManager* m = self.get();
             if (!m) return;
             --m->pageRequestsRunning;
             auto answer = [&](const VantorRankInfo* info) {
                 if (sendResult) sendResult(info);
             };
             if (!reply) {
                 m->DropRankList();
                 return answer(nullptr);
             }
             // Parsed into a local record, so a reply that turns out malformed leaves the page
             // shown so far as it was.
             VantorRankInfo received;
             std::string why;
             switch (RankReply::ParsePage(reply->body, received, why)) {
                 case PageResult::page:
                     // The record is made once and then overwritten in place, so its address stays
                     // the same from page to page until DropRankList frees it.
                     if (!m->rankList) m->rankList = std::make_unique<VantorRankInfo>();
                     *m->rankList = std::move(received);
                     return answer(m->rankList.get());
                 // An empty reply answers none but keeps the last page in GetRankList, whereas a
                 // refusal or a network failure drops it.
                 case PageResult::empty:
                     return answer(nullptr);
                 case PageResult::failed:
                     m->DropRankList();
                     return answer(nullptr);
                 case PageResult::ignored:
                     return;
                 case PageResult::malformed:
                     return LogUnreadable("RequestGetRankListWWW Error", why);
             }
         });
}

// The server's code goes to the caller unchanged, so "2" arrives as 2. No reply and an empty body
// both give 0. This does not touch the stored entry key; the automatic rename is done in
// SyncPending.
void RankDataManager::RequestChangeNickName(const std::string& userIDPrev, const std::string& userIDNew,
                                            std::function<void(int)> sendResult) {
    Send("changeNickName",
         {{"gameCode", GameCode},
          {"boardName", BoardName},
          {"userIDPrev", userIDPrev},
          {"userIDNew", userIDNew}},
         kMaxTries, [sendResult](const engine::HttpReply* reply) {
             auto answer = [&](int code) {
                 if (sendResult) sendResult(code);
             };
             if (!reply || reply->body.empty()) return answer(0);
             std::optional<int> code = RankReply::ParseInt(RankReply::Split(reply->body)[0]);
             if (!code)
                 return LogUnreadable("RequestChangeNickNameWWW Error", "the result code is not a number");
             answer(*code);
         });
}

void RankDataManager::RequestGetPrevSeason(const std::string& userID,
                                           std::function<void(int, int)> sendResult) {
    engine::Ref<RankDataManager> self(this);
    // The same path as RequestGetMyRank with the previous board's name. The result goes only to
    // the callback: TakeRank here would overwrite the current season's rank and score.
    Send("getmyrank", {{"gameCode", GameCode}, {"boardName", BoardNamePrev}, {"userID", userID}}, kMaxTries,
         [self, sendResult](const engine::HttpReply* reply) {
             auto answer = [&](int rank, int score) {
                 if (sendResult) sendResult(rank, score);
             };
             if (!reply) return answer(0, 0);
             std::vector<int> values;
             std::string why;
             switch (RankReply::ParseValues(reply->body, 2, values, why)) {
                 case ValuesResult::ok:
                     if (RankDataManager* m = self.get()) m->refreshRankListFlag = true;
                     return answer(values[0], values[1]);
                 case ValuesResult::empty:
                 case ValuesResult::failed:
                     return answer(0, 0);
                 case ValuesResult::ignored:
                     return;
                 case ValuesResult::malformed:
                     return LogUnreadable("RequestGetPrevSeasonWWW Error", why);
             }
         });
}

// Expects a single value after the code, so "1&7" answers 7. It is tried once only, and a failure
// answers 0.
void RankDataManager::RequestGetSeasonInfo(std::function<void(int)> sendResult) {
    engine::Ref<RankDataManager> self(this);
    Send("getcurrentseasoninfo", {{"gameCode", GameCode}}, 1,
         [self, sendResult](const engine::HttpReply* reply) {
             auto answer = [&](int value) {
                 if (sendResult) sendResult(value);
             };
             if (!reply) return answer(0);
             std::vector<int> values;
             std::string why;
             switch (RankReply::ParseValues(reply->body, 1, values, why)) {
                 case ValuesResult::ok:
                     if (RankDataManager* m = self.get()) m->refreshRankListFlag = true;
                     return answer(values[0]);
                 case ValuesResult::empty:
                 case ValuesResult::failed:
                     return answer(0);
                 case ValuesResult::ignored:
                     return;
                 case ValuesResult::malformed:
                     return LogUnreadable("RequestGetSeasonInfoWWW Error", why);
             }
         });
}

// ---- the player's own entry

void RankDataManager::PostScore(int score) {
    // Stored before anything is sent, so the score survives a failed send. There is one slot: a
    // newer score replaces one that still waits. If a step is already under way, SyncPending
    // returns at once and PendingSent picks the score up after it.
    engine::Prefs::Store().SetInt(kPendingScoreKey, score);
    nextSyncTime = 0;
    SyncPending();
}

// Counts a waiting score or a rename still to be sent. A missing user key alone does not count,
// and without a profile only the score can be checked.
bool RankDataManager::HasPending() const {
    engine::IPrefs& prefs = engine::Prefs::Store();
    if (prefs.HasKey(kPendingScoreKey)) return true;
    const UserDataManager* profile = UserDataManager::instance();
    // An empty entry key means that no entry has been recorded yet, so there is nothing to rename.
    std::string entry = prefs.GetString(kEntryKeyKey);
    return profile && !entry.empty() && entry != profile->GetFullUserKey();
}

void RankDataManager::PendingSent(bool failed) {
    // Has to be cleared before the call below, since SyncPending returns at once while it is set.
    syncing = false;
    if (failed) {
        nextSyncTime = Now() + pendingRetrySeconds;
        return;
    }
    // Goes straight on to the next step without the rest time. The chain comes to an end because
    // each success removes its own reason: the user key is set, the entry key equals the current
    // one, or the posted score is deleted.
    SyncPending();
}

// Sends the first step that is due and returns; the steps after it follow through PendingSent.
// Each callback that finds the manager alive must call PendingSent once, or syncing stays set and
// nothing more goes out.
void RankDataManager::SyncPending() {
    if (syncing || ServerAddress.empty()) return;
    UserDataManager* profile = UserDataManager::instance();
    if (!profile) return;
    engine::IPrefs& prefs = engine::Prefs::Store();
    engine::Ref<RankDataManager> self(this);

    // A profile without a user key would be known to the board by its nickname alone, which
    // other players share and which is too short for an entry: the server hands out a key once.
    if (profile->GetUserKey().empty()) {
        syncing = true;
        Send("checkUserKey", {{"gameCode", GameCode}, {"userKey", ""}}, 1,
             [self](const engine::HttpReply* reply) {
                 RankDataManager* m = self.get();
                 if (!m) return;
                 // A view of the reply itself: the fields must not point into a temporary copy.
                 const std::string_view body = reply ? std::string_view(reply->body) : std::string_view();
                 std::vector<std::string_view> fields = RankReply::Split(body);
                 std::optional<int> code = RankReply::ParseInt(fields[0]);
                 // Looked up again, because the profile seen when the request went out may be gone
                 // or replaced by now.
                 UserDataManager* owner = UserDataManager::instance();
                 // An unreadable code is an empty optional, which also differs from 1. The key is
                 // checked before it is stored because the entry's name on the board is built on
                 // it.
                 if (code != 1 || fields.size() < 2 || !IsUserKey(fields[1]) || !owner) {
                     // Without a reply Exchange has already logged the reason.
                     if (reply) engine::Log::Error("Rank: the server gave no user key");
                     return m->PendingSent(true);
                 }
                 owner->SetUserKey(std::string(fields[1]));
                 m->PendingSent(false);
             });
        return;
    }

    // Captured by value below, so the store records the key the server was actually told. If the
    // nickname changes from B to C while the move from A to B is under way, B is stored, and the
    // next pass sees the difference and moves B to C.
    const std::string current = profile->GetFullUserKey();
    const std::string entry = prefs.GetString(kEntryKeyKey);

    // First the entry moves to the current nickname, so the score lands on it, not on a new one.
    if (!entry.empty() && entry != current) {
        syncing = true;
        Send(
            "changeNickName",
            {{"gameCode", GameCode}, {"boardName", BoardName}, {"userIDPrev", entry}, {"userIDNew", current}},
            1, [self, current](const engine::HttpReply* reply) {
                RankDataManager* m = self.get();
                if (!m) return;
                // Only silence or an empty body counts as a failure here, and the move is tried
                // again after the rest time.
                if (!reply || reply->body.empty()) return m->PendingSent(true);
                // Whatever the server says, it has answered: a refused move (no entry under the
                // old key) is not worth repeating, and the next score makes the entry anew.
                std::optional<int> code = RankReply::ParseInt(RankReply::Split(reply->body)[0]);
                if (code != 1)
                    engine::Log::Info("Rank: the server did not move the entry to the new nickname");
                engine::Prefs::Store().SetString(kEntryKeyKey, current);
                m->PendingSent(false);
            });
        return;
    }

    std::optional<engine::IPrefs::Value> pending = prefs.Get(kPendingScoreKey);
    if (!pending) return;
    // The type is checked first because std::get throws when the value holds something other than
    // an int. The length limit is the one in RequestSendScore.
    if (!std::holds_alternative<int>(*pending) || current.size() <= 13) {
        prefs.Delete(kPendingScoreKey);  // nothing that could ever be posted
        return;
    }
    // Kept to recognise the score when the reply comes. If 500 is being sent and PostScore stores
    // 700 meanwhile, the store no longer holds 500, so 700 stays and the next pass posts it.
    const int score = std::get<int>(*pending);
    syncing = true;
    Send("sendscore",
         {{"gameCode", GameCode},
          {"boardName", BoardName},
          {"userID", current},
          {"score", std::to_string(score)}},
         1, [self, current, score](const engine::HttpReply* reply) {
             RankDataManager* m = self.get();
             if (!m) return;
             if (!reply) return m->PendingSent(true);
             engine::IPrefs& store = engine::Prefs::Store();
             std::vector<int> values;
             std::string why;
             switch (RankReply::ParseValues(reply->body, 2, values, why)) {
                 case ValuesResult::ok:
                     m->TakeRank(values[0], values[1]);
                     // From now on a change of the full user key is seen as a rename of this
                     // entry.
                     store.SetString(kEntryKeyKey, current);
                     break;
                 case ValuesResult::failed:
                 case ValuesResult::ignored:
                     // A refusal is an answer too: the score is dropped below instead of being
                     // sent again every pendingRetrySeconds.
                     engine::Log::Error("Rank: the server refused the score " + std::to_string(score));
                     break;
                 case ValuesResult::empty:
                 case ValuesResult::malformed:
                     // Not the leaderboard speaking (a proxy's error page, say): try again later.
                     LogUnreadable("RequestSendScoreWWW Error", why);
                     return m->PendingSent(true);
             }
             // A newer score that arrived meanwhile still waits.
             if (store.GetInt(kPendingScoreKey, score) == score) store.Delete(kPendingScoreKey);
             // Runs SyncPending once more, which sends a newer score if one waits and otherwise
             // finds nothing to do.
             m->PendingSent(false);
         });
}

#pragma once

#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "server/FormParser.h"
#include "server/LeaderboardStore.h"
#include "server/RequestValidation.h"

namespace leaderboard {

struct ServiceConfig {
    std::set<std::string> gameCodes;  // the only game codes answered
    int64_t pageSize = 20;
    int64_t maxPages = 1000;        // pages past this are not served: deep offsets cost the store the most
    int64_t maxScore = 2147483647;  // posts above this are refused as implausible
    IdentityLimits identity;
};

// What goes back to the client: an HTTP status and the '&'-separated reply text.
struct Reply {
    int status = 200;
    std::string body;
};

// The leaderboard's requests, independent of HTTP: a request name (the path without its leading
// '/') and its URL-encoded form in, the reply out. Holds no state of its own between requests,
// so any number of instances may share one store.
class LeaderboardService {
public:
    using Logger = std::function<void(const std::string&)>;

    LeaderboardService(LeaderboardStore& store, ServiceConfig config, Logger log);

    Reply Handle(std::string_view request, std::string_view body);

private:
    Reply CheckUserKey(const FormFields& form);
    Reply SendScore(const FormFields& form);
    Reply GetMyRank(const FormFields& form);
    Reply GetRankPage(const FormFields& form);
    Reply ChangeNickName(const FormFields& form);
    Reply GetSeasonInfo(const FormFields& form);

    // Reads and checks the fields every board request carries; logs and answers false when bad.
    bool ReadGameAndBoard(std::string_view request, const FormFields& form, std::string& game,
                          std::string& board);
    bool ReadGame(std::string_view request, const FormFields& form, std::string& game);
    Reply Refuse(std::string_view request, const std::string& reason);
    std::string NewUserKey();

    LeaderboardStore& store;
    ServiceConfig config;
    Logger log;
    std::mutex randomMutex;
    std::mt19937_64 random;
};

}  // namespace leaderboard

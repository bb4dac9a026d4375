#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/LeaderboardStore.h"

struct redisContext;
struct redisReply;

namespace leaderboard {

// Boards as Redis sorted sets, reached through hiredis. All of a game's keys carry the hash tag
// {GAME} ("lb:{GAME}:board:NAME", "lb:{GAME}:season", "lb:{GAME}:keys"), so they live in one slot
// of a Redis Cluster and every multi-key operation (a Lua script) stays atomic there. Nothing is
// kept in the server between requests. A lost connection is dropped and made again on the next
// request, so the server rides out a Redis restart.
class RedisStore : public LeaderboardStore {
public:
    // Connects once to check the address; throws StoreError when Redis cannot be reached.
    RedisStore(std::string host, int port, int timeoutMs = 1000);
    ~RedisStore() override;

    RankEntry SubmitScore(const std::string& game, const std::string& board, const std::string& userId,
                          int64_t score) override;
    std::optional<RankEntry> GetRank(const std::string& game, const std::string& board,
                                     const std::string& userId) override;
    RankPage GetRange(const std::string& game, const std::string& board, int64_t first,
                      int64_t count) override;
    RenameResult Rename(const std::string& game, const std::string& board, const std::string& fromId,
                        const std::string& toId) override;
    int64_t GetSeason(const std::string& game) override;
    int64_t Rollover(const std::string& game, const std::string& board,
                     const std::string& prevBoard) override;
    bool AddUserKey(const std::string& game, const std::string& key) override;
    bool HasUserKey(const std::string& game, const std::string& key) override;
    void LoadScores(const std::string& game, const std::string& board,
                    const std::vector<std::pair<std::string, int64_t>>& entries) override;

private:
    struct ContextDeleter {
        void operator()(redisContext* c) const;
    };
    struct ReplyDeleter {
        void operator()(redisReply* r) const;
    };
    using Context = std::unique_ptr<redisContext, ContextDeleter>;
    using ReplyPtr = std::unique_ptr<redisReply, ReplyDeleter>;
    class Lease;

    Context Connect();
    // Runs one command; throws StoreError on a lost connection or an error reply. A pooled
    // connection found dead (Redis restarted since) is replaced and the command sent once more,
    // unless `retry` is false (a command that must never run twice).
    ReplyPtr Command(const std::vector<std::string>& args, bool retry = true);
    // Runs a Lua script by its digest, loading it first (again after a Redis restart) when needed.
    ReplyPtr Script(const std::string& source, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, bool retry = true);

    std::string host;
    int port;
    int timeoutMs;
    std::mutex mutex;
    std::vector<Context> idle;
    std::map<std::string, std::string> digests;  // script source -> SHA1 known to the server
};

}  // namespace leaderboard

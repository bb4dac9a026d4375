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
// request, so the server rides out a Redis restart. Given any node of a Redis Cluster it follows
// the cluster's redirections to the node that holds each game.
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

    Context Connect(const std::string& node);
    // Runs one command on the node that holds the game's keys, following a cluster's MOVED and
    // ASK redirections (a MOVED is remembered for the game). Throws StoreError on a lost
    // connection or an error reply. A pooled connection found dead (Redis restarted since) is
    // replaced and the command sent once more, unless `retry` is false (a command that must never
    // run twice).
    ReplyPtr Command(const std::string& game, const std::vector<std::string>& args, bool retry = true);
    // Runs a Lua script by its digest, loading it on the game's node first (again after a restart,
    // or on a node that has not seen it) when needed.
    ReplyPtr Script(const std::string& game, const std::string& source, const std::vector<std::string>& keys,
                    const std::vector<std::string>& args, bool retry = true);
    std::string NodeFor(const std::string& game);

    std::string seed;  // "host:port" given at start
    int timeoutMs;
    std::mutex mutex;
    std::map<std::string, std::vector<Context>> idle;  // by node, "host:port"
    std::map<std::string, std::string> routes;         // game code -> node a MOVED named
    std::map<std::string, std::string> digests;        // script source -> SHA1
};

}  // namespace leaderboard

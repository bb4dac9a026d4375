/*
 * Keeps leaderboards in Redis sorted sets, one per board, with a season counter and a set of user
 * keys beside them for each game. Board operations other than bulk loading go through Script,
 * which calls Lua code by digest through Command; the plain reads and writes call Command
 * directly. Command picks the game's node, borrows a connection through Lease and follows cluster
 * redirections. One mutex guards the idle connections, routes and digests; it is not held while
 * waiting for a reply, so requests run side by side on separate connections.
 */
#include "server/RedisStore.h"

#include <hiredis/hiredis.h>

#include <cstdlib>

#include <sys/time.h>

namespace leaderboard {

namespace {

// The braces must enclose the same text in all three key builders: the rollover script touches two
// boards and the season at once, which a cluster allows only when they hash to one slot.
std::string BoardKey(const std::string& game, const std::string& board) {
    return "lb:{" + game + "}:board:" + board;
}
std::string SeasonKey(const std::string& game) {
    return "lb:{" + game + "}:season";
}
std::string UserKeysKey(const std::string& game) {
    return "lb:{" + game + "}:keys";
}

// ZADD GT keeps the higher score; ties on score are ordered by member, highest first, by ZREVRANGE.
constexpr const char* kSubmit = R"lua(
redis.call('ZADD', KEYS[1], 'GT', ARGV[1], ARGV[2])
local s = redis.call('ZSCORE', KEYS[1], ARGV[2])
return {redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf') + 1, tonumber(s)}
)lua";

// The '(' makes the bound exclusive, so only strictly higher scores count: with 50, 40, 40 and 30
// on the board, both players on 40 get rank 2. tonumber matters because ZSCORE gives text, while
// IntegerAt accepts only integer replies.
constexpr const char* kRank = R"lua(
local s = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not s then return {} end
return {redis.call('ZCOUNT', KEYS[1], '(' .. s, '+inf') + 1, tonumber(s)}
)lua";

// Answers one flat array: board size, rank of the first row (0 when there are no rows), then
// member and score in turn. Only the first rank needs a count here; GetRange derives the others
// from it.
constexpr const char* kRange = R"lua(
local rows = redis.call('ZREVRANGE', KEYS[1], ARGV[1], ARGV[2], 'WITHSCORES')
local out = {redis.call('ZCARD', KEYS[1]), 0}
if #rows > 0 then out[2] = redis.call('ZCOUNT', KEYS[1], '(' .. rows[2], '+inf') + 1 end
for i = 1, #rows, 2 do
  out[#out + 1] = rows[i]
  out[#out + 1] = tonumber(rows[i + 1])
end
return out
)lua";

// 0: nothing to move, 1: moved, 2: the new id already has an entry.
constexpr const char* kRename = R"lua(
if ARGV[1] == ARGV[2] then return 0 end
if redis.call('ZSCORE', KEYS[1], ARGV[2]) then return 2 end
local s = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not s then return 0 end
redis.call('ZREM', KEYS[1], ARGV[1])
redis.call('ZADD', KEYS[1], s, ARGV[2])
return 1
)lua";

// The season number is 1 before the first rollover.
constexpr const char* kRollover = R"lua(
redis.call('DEL', KEYS[2])
if redis.call('EXISTS', KEYS[1]) == 1 then redis.call('RENAME', KEYS[1], KEYS[2]) end
if redis.call('EXISTS', KEYS[3]) == 0 then redis.call('SET', KEYS[3], 1) end
return redis.call('INCR', KEYS[3])
)lua";

// Turns any surprise in a script's answer, including a null reply or an array that is too short,
// into a StoreError instead of a bad read.
int64_t IntegerAt(const redisReply* reply, size_t index) {
    if (!reply || reply->type != REDIS_REPLY_ARRAY || index >= reply->elements ||
        reply->element[index]->type != REDIS_REPLY_INTEGER)
        throw StoreError("unexpected reply shape from Redis");
    return reply->element[index]->integer;
}

}  // namespace

void RedisStore::ContextDeleter::operator()(redisContext* c) const {
    redisFree(c);
}
void RedisStore::ReplyDeleter::operator()(redisReply* r) const {
    freeReplyObject(r);
}

// Borrows a connection to one node for one operation. A connection that failed is not given back.
class RedisStore::Lease {
public:
    // Connecting happens after the lock is released, so a slow node does not hold up requests that
    // could use other connections. The pooled flag is set before connecting, since Command retries
    // only on a connection that had been sitting idle.
    Lease(RedisStore& s, std::string n) : store(s), node(std::move(n)) {
        {
            std::lock_guard lock(store.mutex);
            auto& pool = store.idle[node];
            if (!pool.empty()) {
                context = std::move(pool.back());
                pool.pop_back();
            }
        }
        pooled = context != nullptr;
        if (!context) context = store.Connect(node);
    }
    ~Lease() {
        // hiredis sets err on connection failures, not on error replies, so a connection that just
        // answered MOVED or NOSCRIPT still goes back to the pool. This destructor takes the
        // store's mutex, so a Lease must never end while its thread holds that mutex.
        if (!context || context->err) return;
        std::lock_guard lock(store.mutex);
        store.idle[node].push_back(std::move(context));
    }
    redisContext* get() { return context.get(); }
    void Drop() { context.reset(); }
    bool WasPooled() const { return pooled; }

private:
    RedisStore& store;
    std::string node;
    Context context;
    bool pooled = false;
};

RedisStore::RedisStore(std::string host, int port, int timeout)
    : seed(host + ":" + std::to_string(port)), timeoutMs(timeout) {
    // The connection that proves the address works is kept for the first request. No lock is
    // needed, as no other thread can have the object yet.
    Context first = Connect(seed);
    idle[seed].push_back(std::move(first));
}

RedisStore::~RedisStore() = default;

RedisStore::Context RedisStore::Connect(const std::string& node) {
    // Splits at the last colon, so a host that itself contains colons stays whole.
    size_t colon = node.rfind(':');
    std::string host = node.substr(0, colon);
    int port = colon == std::string::npos ? 0 : std::atoi(node.c_str() + colon + 1);
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us. The same
    // limit covers connecting and, through redisSetTimeout, each later read and write.
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    Context c(redisConnectWithTimeout(host.c_str(), port, tv));
    if (!c) throw StoreError("cannot allocate a Redis connection");
    if (c->err) throw StoreError("cannot connect to Redis at " + node + ": " + c->errstr);
    redisSetTimeout(c.get(), tv);
    return c;
}

std::string RedisStore::NodeFor(const std::string& game) {
    std::lock_guard lock(mutex);
    auto it = routes.find(game);
    return it == routes.end() ? seed : it->second;
}

RedisStore::ReplyPtr RedisStore::Command(const std::string& game, const std::vector<std::string>& args,
                                         bool retry) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const auto& a : args) {
        argv.push_back(a.data());
        lengths.push_back(a.size());
    }
    std::string node = NodeFor(game);
    bool asking = false;
    // Both counters outlive a single pass: attempt allows one resend after a dead pooled
    // connection, hops allows five redirections before the sixth is thrown as an error. Each pass
    // takes a new Lease, because the node may have changed.
    for (int attempt = 0, hops = 0;;) {
        Lease lease(*this, node);
        ReplyPtr reply;
        // ASKING applies only to the next command on the same connection, so both go through one
        // Lease. If it gets no reply, the command is not sent and the lost-connection branch below
        // takes over.
        if (asking) reply.reset(static_cast<redisReply*>(redisCommand(lease.get(), "ASKING")));
        if (!asking || reply)
            reply.reset(static_cast<redisReply*>(
                redisCommandArgv(lease.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (!reply) {
            // The text lives inside the connection, so it must be copied before Drop frees it.
            std::string message = lease.get()->errstr;
            bool pooled = lease.WasPooled();
            lease.Drop();
            if (pooled) {
                // The other idle connections to this node most likely died with this one.
                std::lock_guard lock(mutex);
                idle[node].clear();
            }
            // A lost connection does not tell whether Redis ran the command, hence the retry flag.
            // A connection made for this very call gets no second try: its failure means the node
            // is in trouble now, not that an old socket went stale.
            if (retry && pooled && attempt++ == 0) continue;
            throw StoreError("Redis connection lost: " + message);
        }
        if (reply->type != REDIS_REPLY_ERROR) return reply;
        std::string_view text(reply->str, reply->len);
        bool moved = text.rfind("MOVED ", 0) == 0;
        bool ask = text.rfind("ASK ", 0) == 0;
        if ((!moved && !ask) || ++hops > 5) throw StoreError(std::string(text));
        // "MOVED 3999 127.0.0.1:6381"; an empty host (":6381") means the node's own host.
        std::string target(text.substr(text.rfind(' ') + 1));
        // With node "hostA:6379", a target of ":6381" becomes "hostA:6381".
        if (!target.empty() && target.front() == ':') target = node.substr(0, node.rfind(':')) + target;
        // MOVED means the slot has a new owner, so later requests for the game start there. ASK
        // covers only this one command while a slot is being migrated, so its target is used once
        // and not remembered.
        if (moved) {
            std::lock_guard lock(mutex);
            routes[game] = target;
        }
        node = target;
        asking = ask;
    }
}

RedisStore::ReplyPtr RedisStore::Script(const std::string& game, const std::string& source,
                                        const std::vector<std::string>& keys,
                                        const std::vector<std::string>& args, bool retry) {
    for (int attempt = 0;; ++attempt) {
        std::string digest;
        {
            std::lock_guard lock(mutex);
            auto it = digests.find(source);
            if (it != digests.end()) digest = it->second;
        }
        // Digests are remembered per source, not per node, so a known digest may still be missing
        // on the node that gets the call. The second attempt therefore loads again even when a
        // digest is on record. After a MOVED, the route is already updated, so that load reaches
        // the new node.
        if (digest.empty() || attempt > 0) {
            ReplyPtr loaded = Command(game, {"SCRIPT", "LOAD", source});
            if (loaded->type != REDIS_REPLY_STRING) throw StoreError("SCRIPT LOAD gave no digest");
            digest.assign(loaded->str, loaded->len);
            std::lock_guard lock(mutex);
            digests[source] = digest;
        }
        // EVALSHA takes the digest, the number of keys, the keys and then the arguments; the count
        // tells Redis where KEYS ends and ARGV begins.
        std::vector<std::string> command = {"EVALSHA", digest, std::to_string(keys.size())};
        command.insert(command.end(), keys.begin(), keys.end());
        command.insert(command.end(), args.begin(), args.end());
        try {
            return Command(game, command, retry);
        } catch (const StoreError& e) {
            // A restarted Redis, or a node that has not run this script yet, does not know it:
            // load it there and try once more.
            if (attempt > 0 || std::string_view(e.what()).rfind("NOSCRIPT", 0) != 0) throw;
        }
    }
}

RankEntry RedisStore::SubmitScore(const std::string& game, const std::string& board,
                                  const std::string& userId, int64_t score) {
    // The answer describes the stored score, not the posted one: posting 700 over a stored 900
    // returns 900 and its rank.
    ReplyPtr reply = Script(game, kSubmit, {BoardKey(game, board)}, {std::to_string(score), userId});
    return {IntegerAt(reply.get(), 0), IntegerAt(reply.get(), 1)};
}

std::optional<RankEntry> RedisStore::GetRank(const std::string& game, const std::string& board,
                                             const std::string& userId) {
    ReplyPtr reply = Script(game, kRank, {BoardKey(game, board)}, {userId});
    // The empty array is the script's sign for no entry; it must be caught before IntegerAt, which
    // would throw on it.
    if (reply->type == REDIS_REPLY_ARRAY && reply->elements == 0) return std::nullopt;
    return RankEntry{IntegerAt(reply.get(), 0), IntegerAt(reply.get(), 1)};
}

RankPage RedisStore::GetRange(const std::string& game, const std::string& board, int64_t first,
                              int64_t count) {
    RankPage page;
    // A count of zero or less never reaches Redis, so total stays 0 here whatever the board holds.
    if (count <= 0) return page;
    ReplyPtr reply = Script(game, kRange, {BoardKey(game, board)},
                            {std::to_string(first), std::to_string(first + count - 1)});
    page.total = IntegerAt(reply.get(), 0);
    int64_t firstRank = IntegerAt(reply.get(), 1);
    for (size_t i = 2; i + 1 < reply->elements; i += 2) {
        const redisReply* member = reply->element[i];
        if (member->type != REDIS_REPLY_STRING) throw StoreError("unexpected reply shape from Redis");
        RankRow row{std::string(member->str, member->len), 0, IntegerAt(reply.get(), i + 1)};
        size_t index = page.rows.size();
        if (index == 0) {
            row.rank = firstRank;
        } else {
            // A tie takes the rank above it; otherwise the rank is the row's position counted from
            // 1. With first 20, firstRank 19 and scores 500, 500, 480, the ranks are 19, 19 and 20
            // + 2 + 1 = 23. The first row cannot be worked out this way, because its tie may begin
            // on an earlier page.
            row.rank = row.score == page.rows.back().score ? page.rows.back().rank
                                                           : first + static_cast<int64_t>(index) + 1;
        }
        page.rows.push_back(std::move(row));
    }
    return page;
}

RenameResult RedisStore::Rename(const std::string& game, const std::string& board, const std::string& fromId,
                                const std::string& toId) {
    ReplyPtr reply = Script(game, kRename, {BoardKey(game, board)}, {fromId, toId});
    if (reply->type != REDIS_REPLY_INTEGER) throw StoreError("unexpected reply shape from Redis");
    if (reply->integer == 2) return RenameResult::taken;
    return reply->integer == 1 ? RenameResult::moved : RenameResult::nothingToMove;
}

int64_t RedisStore::GetSeason(const std::string& game) {
    ReplyPtr reply = Command(game, {"GET", SeasonKey(game)});
    // Rollover stores 1 before it increments, so a missing key and a stored 1 mean the same, and
    // the first rollover answers 2.
    if (reply->type == REDIS_REPLY_NIL) return 1;
    if (reply->type != REDIS_REPLY_STRING) throw StoreError("unexpected reply shape from Redis");
    return std::stoll(std::string(reply->str, reply->len));
}

int64_t RedisStore::Rollover(const std::string& game, const std::string& board,
                             const std::string& prevBoard) {
    // Sent with retry off: a second run would delete the previous board just saved and raise the
    // season twice. The script checks that the board exists because RENAME fails on a missing key;
    // an empty board thus leaves the previous one empty too.
    ReplyPtr reply = Script(game, kRollover,
                            {BoardKey(game, board), BoardKey(game, prevBoard), SeasonKey(game)}, {}, false);
    if (reply->type != REDIS_REPLY_INTEGER) throw StoreError("unexpected reply shape from Redis");
    return reply->integer;
}

bool RedisStore::AddUserKey(const std::string& game, const std::string& key) {
    // SADD answers how many members were new, so 1 means the key was unknown until now and 0 that
    // it was already there.
    ReplyPtr reply = Command(game, {"SADD", UserKeysKey(game), key});
    return reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
}

bool RedisStore::HasUserKey(const std::string& game, const std::string& key) {
    ReplyPtr reply = Command(game, {"SISMEMBER", UserKeysKey(game), key});
    return reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
}

void RedisStore::LoadScores(const std::string& game, const std::string& board,
                            const std::vector<std::pair<std::string, int64_t>>& entries) {
    constexpr size_t kBatch = 1000;
    std::string key = BoardKey(game, board);
    // Sends at most 1000 entries per ZADD, so 2500 entries take three commands and an empty list
    // takes none. GT makes it harmless to send a batch again.
    for (size_t start = 0; start < entries.size(); start += kBatch) {
        std::vector<std::string> command = {"ZADD", key, "GT"};
        for (size_t i = start; i < std::min(entries.size(), start + kBatch); ++i) {
            command.push_back(std::to_string(entries[i].second));
            command.push_back(entries[i].first);
        }
        Command(game, command);
    }
}

}  // namespace leaderboard

#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/LeaderboardStore.h"

struct sqlite3;

namespace leaderboard {

// Boards in one SQLite file (WAL journal, so readers never wait for the writer). Each worker
// thread borrows a connection of its own from a small pool; SQL is only ever run with bound
// parameters.
class SqliteStore : public LeaderboardStore {
public:
    // Opens (creating if needed) the database; throws StoreError when it cannot.
    explicit SqliteStore(std::string path);
    ~SqliteStore() override;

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

    class Connection;

private:
    class Lease;
    std::unique_ptr<Connection> Open();

    std::string path;
    std::mutex poolMutex;
    // One writer at a time inside the process: SQLite would make the others sleep and retry in
    // growing steps (tens of milliseconds), which is what a post's latency would show. Writers in
    // other processes on the same file still meet the busy timeout.
    std::mutex writeMutex;
    std::vector<std::unique_ptr<Connection>> idle;
};

}  // namespace leaderboard

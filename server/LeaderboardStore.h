#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace leaderboard {

// A store that cannot answer (database locked for too long, Redis gone) throws this; the service
// turns it into a failure reply and a log line, and the next request tries again.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One player's standing. Ranks count from 1; players with the same score share a rank (the rank
// is one more than the number of players with a higher score).
struct RankEntry {
    int64_t rank = 0;
    int64_t score = 0;
};

struct RankRow {
    std::string userId;
    int64_t rank = 0;
    int64_t score = 0;
};

struct RankPage {
    int64_t total = 0;  // players on the board
    std::vector<RankRow> rows;
};

enum class RenameResult { moved, nothingToMove, taken };

// Where the boards live. Every board belongs to one game code; both stores order a board by score,
// highest first, and equal scores by user id, highest first, so they give the same answers.
// Every operation is atomic on its own.
class LeaderboardStore {
public:
    virtual ~LeaderboardStore() = default;

    // Keeps the higher of the stored and the posted score and answers the player's standing after it.
    virtual RankEntry SubmitScore(const std::string& game, const std::string& board,
                                  const std::string& userId, int64_t score) = 0;
    // The player's standing, or nothing when the player has no entry on the board.
    virtual std::optional<RankEntry> GetRank(const std::string& game, const std::string& board,
                                             const std::string& userId) = 0;
    // Rows first .. first + count - 1 in board order, with the board's size.
    virtual RankPage GetRange(const std::string& game, const std::string& board, int64_t first,
                              int64_t count) = 0;
    // Moves an entry to a new user id; a new id that already has an entry is never overwritten.
    virtual RenameResult Rename(const std::string& game, const std::string& board, const std::string& fromId,
                                const std::string& toId) = 0;
    // The game's season number, 1 before the first rollover.
    virtual int64_t GetSeason(const std::string& game) = 0;
    // Ends the season: the board's entries replace those of prevBoard, the board starts empty, and
    // the game's season number goes up by one. Answers the new season number.
    virtual int64_t Rollover(const std::string& game, const std::string& board,
                             const std::string& prevBoard) = 0;
    // Records a user key the server handed out; false when it was already known.
    virtual bool AddUserKey(const std::string& game, const std::string& key) = 0;
    virtual bool HasUserKey(const std::string& game, const std::string& key) = 0;
    // Writes many entries at once (seeding a board for a benchmark or a migration); keeps the
    // higher score like SubmitScore.
    virtual void LoadScores(const std::string& game, const std::string& board,
                            const std::vector<std::pair<std::string, int64_t>>& entries) = 0;
};

}  // namespace leaderboard

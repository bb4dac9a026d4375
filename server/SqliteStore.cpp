/*
 * Keeps scores, seasons and user keys in SQLite and works out ranks from counts kept beside the
 * scores. A public method leases a pooled connection, runs cached statements on it and hands it
 * back; the writing methods take writeMutex first. The entries table is the record, while boards
 * and score_counts are derived from it, so a change to entries must update them in the same
 * transaction or ranks and totals drift. StoreBest does this for new scores and Rollover for whole
 * boards. Ranks come from CountAbove, which needs its caller's transaction to see one consistent
 * state.
 */
#include "server/SqliteStore.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <utility>

namespace leaderboard {

namespace {

// Runs at each start, hence IF NOT EXISTS. The index has the same order as the page query in
// GetRange, so a page is read along the index without sorting.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS entries (
    game TEXT NOT NULL,
    board TEXT NOT NULL,
    user TEXT NOT NULL,
    score INTEGER NOT NULL,
    PRIMARY KEY (game, board, user)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS entries_by_score ON entries (game, board, score DESC, user DESC);
CREATE TABLE IF NOT EXISTS seasons (game TEXT PRIMARY KEY, season INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS user_keys (game TEXT NOT NULL, key TEXT NOT NULL, PRIMARY KEY (game, key)) WITHOUT ROWID;
)sql";

// The counts kept beside the entries. A file written by an older layout gets them rebuilt from
// its entries, which are the record; the counts are only a faster way to read it.
constexpr int kSchemaVersion = 3;
// GROUP BY 1, 2, 4 names result columns, the fourth being the shifted score. The levels and shifts
// here must match kLevelShifts, or rebuilt counts would disagree with those CountScore adds later;
// changing them calls for a higher kSchemaVersion so that existing files are rebuilt.
constexpr const char* kDerived = R"sql(
DROP TABLE IF EXISTS boards;
DROP TABLE IF EXISTS score_counts;
CREATE TABLE boards (
    game TEXT NOT NULL,
    board TEXT NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (game, board)
) WITHOUT ROWID;
CREATE TABLE score_counts (
    game TEXT NOT NULL,
    board TEXT NOT NULL,
    level INTEGER NOT NULL,
    slot INTEGER NOT NULL,
    players INTEGER NOT NULL,
    PRIMARY KEY (game, board, level, slot)
) WITHOUT ROWID;
INSERT INTO boards SELECT game, board, count(*) FROM entries GROUP BY game, board;
INSERT INTO score_counts SELECT game, board, 1, score >> 8, count(*) FROM entries GROUP BY 1, 2, 4;
INSERT INTO score_counts SELECT game, board, 2, score >> 14, count(*) FROM entries GROUP BY 1, 2, 4;
INSERT INTO score_counts SELECT game, board, 3, score >> 20, count(*) FROM entries GROUP BY 1, 2, 4;
INSERT INTO score_counts SELECT game, board, 4, score >> 26, count(*) FROM entries GROUP BY 1, 2, 4;
)sql";

}  // namespace

// One open database handle with its prepared statements, used by one thread at a time.
class SqliteStore::Connection {
public:
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, which holds the message and has to be
            // closed, so the text is copied out first.
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            db = nullptr;
            throw StoreError("cannot open " + path + ": " + message);
        }
        // A statement that meets another connection's lock retries for up to 5000 ms before it
        // fails as busy.
        sqlite3_busy_timeout(db, 5000);
        Exec("PRAGMA journal_mode=WAL");
        // In WAL mode this skips the sync at each commit: a power cut may lose the latest commits
        // but does not corrupt the file.
        Exec("PRAGMA synchronous=NORMAL");
    }
    ~Connection() {
        // Statements go first, because sqlite3_close refuses to close a handle that still has
        // unfinalized ones.
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db);
            sqlite3_free(error);
            throw StoreError(message);
        }
    }

    // A statement with its parameters bound, reset when it goes out of scope.
    class Query {
    public:
        // Borrows the statement, which the connection's cache owns. Two live Query objects for the
        // same cached statement would disturb each other's bindings and rows, which is why callers
        // keep them in small scopes.
        Query(Connection& c, sqlite3_stmt* s) : conn(c), stmt(s) {}
        ~Query() {
            // A SELECT stopped at a row keeps its read snapshot open until the reset, so a pooled
            // connection must not go back without it.
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        Query& Bind(const std::string& text) {
            // Parameters are filled in call order, the first Bind being ?1; one used twice in the
            // SQL is bound once. SQLITE_TRANSIENT makes SQLite copy the text, so the argument need
            // not outlive the call.
            Check(sqlite3_bind_text(stmt, ++index, text.data(), static_cast<int>(text.size()),
                                    SQLITE_TRANSIENT));
            return *this;
        }
        Query& Bind(int64_t value) {
            Check(sqlite3_bind_int64(stmt, ++index, value));
            return *this;
        }
        // True while a row is there to read.
        bool Step() {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            throw StoreError(sqlite3_errmsg(conn.db));
        }
        int64_t Int(int column) const { return sqlite3_column_int64(stmt, column); }
        std::string Text(int column) const {
            // The text is fetched before its byte count, the order SQLite asks for, and the count
            // keeps any embedded zero bytes. NULL reads as an empty string.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return p ? std::string(p, sqlite3_column_bytes(stmt, column)) : std::string();
        }

    private:
        void Check(int rc) {
            if (rc != SQLITE_OK) throw StoreError(sqlite3_errmsg(conn.db));
        }
        Connection& conn;
        sqlite3_stmt* stmt;
        int index = 0;
    };

    // The cache is keyed by the pointer, not by the characters, so sql must be a literal or
    // another string that lives as long as the connection. A temporary buffer reused at the same
    // address would find the wrong statement.
    Query Prepare(const char* sql) {
        auto it = statements.find(sql);
        if (it == statements.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
                throw StoreError(sqlite3_errmsg(db));
            it = statements.emplace(sql, stmt).first;
        }
        return Query(*this, it->second);
    }

    // Runs fn inside BEGIN IMMEDIATE .. COMMIT, rolling back when it throws.
    template <typename Fn>
    auto Transaction(Fn&& fn) {
        // IMMEDIATE takes the write lock up front, so fn can read and then write without its
        // snapshot going stale in between.
        Exec("BEGIN IMMEDIATE");
        try {
            // fn has to return a value, which is why callers with nothing to report return 0. Its
            // Query objects are gone before the COMMIT.
            auto result = fn();
            Exec("COMMIT");
            return result;
        } catch (...) {
            // The result is ignored on purpose: SQLite may already have rolled back, and the first
            // exception is the one to report.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // user_version is a number in the database file itself and is 0 in a new one, so a new file
    // also goes through kDerived.
    int64_t Version() {
        auto q = Prepare("PRAGMA user_version");
        return q.Step() ? q.Int(0) : 0;
    }

    // Public because the store's methods call sqlite3_changes and ROLLBACK on it directly.
    sqlite3* db = nullptr;

private:
    std::map<const char*, sqlite3_stmt*> statements;
};

// Borrows a pooled connection for the length of one operation.
class SqliteStore::Lease {
public:
    explicit Lease(SqliteStore& s) : store(s) {
        {
            // The mutex covers only the list. A new connection is opened outside it, so a slow
            // open does not hold up other threads.
            std::lock_guard lock(store.poolMutex);
            if (!store.idle.empty()) {
                conn = std::move(store.idle.back());
                store.idle.pop_back();
            }
        }
        if (!conn) conn = store.Open();
    }
    // The connection goes back with its prepared statements. The pool has no upper limit and grows
    // to the largest number of leases held at once.
    ~Lease() {
        std::lock_guard lock(store.poolMutex);
        store.idle.push_back(std::move(conn));
    }
    Connection* operator->() { return conn.get(); }
    Connection& operator*() { return *conn; }

private:
    SqliteStore& store;
    std::unique_ptr<Connection> conn;
};

SqliteStore::SqliteStore(std::string p) : path(std::move(p)) {
    auto conn = Open();
    conn->Exec(kSchema);
    // The version is read under the write lock, so of two processes opening an old file only the
    // first rebuilds it. The new version commits together with the counts, so an interrupted
    // rebuild starts again next time.
    conn->Transaction([&] {
        if (conn->Version() < kSchemaVersion) {
            conn->Exec(kDerived);
            conn->Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        return 0;
    });
    idle.push_back(std::move(conn));
}

// Defined here because destroying the pooled pointers needs the complete Connection type, which
// the header only declares.
SqliteStore::~SqliteStore() = default;

std::unique_ptr<SqliteStore::Connection> SqliteStore::Open() {
    return std::make_unique<Connection>(path);
}

namespace {

constexpr const char* kSelectScore = "SELECT score FROM entries WHERE game = ?1 AND board = ?2 AND user = ?3";
// Counting the players above a score row by row costs as much as the rank is deep (half a second
// at the bottom of a million-player board), so players are also counted per score range, at four
// widths: 2^8, 2^14, 2^20 and 2^26 scores (levels 1 to 4). A rank adds the widest ranges above the
// score, then at each narrower width the ranges above it inside the same wider one (at most 64),
// then the entries above it in its own narrowest range (at most 256 scores apart).
constexpr int kLevelShifts[] = {8, 14, 20, 26};
// Must equal the number of shifts above; the stored level is the array index plus 1.
constexpr int kLevels = 4;
constexpr const char* kCountSlot =
    "INSERT INTO score_counts (game, board, level, slot, players) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (game, board, level, slot) DO UPDATE SET players = players + excluded.players";
// Both slot bounds are exclusive. sum over no rows is NULL, which coalesce turns into 0.
constexpr const char* kSumSlots =
    "SELECT coalesce(sum(players), 0) FROM score_counts WHERE game = ?1 AND board = ?2 AND level = ?3 "
    "AND slot > ?4 AND slot < ?5";
constexpr const char* kCountInSlot =
    "SELECT count(*) FROM entries WHERE game = ?1 AND board = ?2 AND score > ?3 AND score < ?4";
constexpr const char* kInsertEntry = "INSERT INTO entries (game, board, user, score) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kRaiseScore =
    "UPDATE entries SET score = ?4 WHERE game = ?1 AND board = ?2 AND user = ?3 AND score < ?4";
constexpr const char* kCountPlayer =
    "INSERT INTO boards (game, board, players) VALUES (?1, ?2, 1) "
    "ON CONFLICT (game, board) DO UPDATE SET players = players + 1";

// Adds delta to the one slot per level that holds the score. A score of 70000 falls in slots 273,
// 4, 0 and 0 of levels 1 to 4. A delta of -1 must undo an earlier +1 for the same score.
void CountScore(SqliteStore::Connection& conn, const std::string& game, const std::string& board,
                int64_t score, int64_t delta) {
    for (int level = 0; level < kLevels; ++level) {
        auto q = conn.Prepare(kCountSlot);
        q.Bind(game).Bind(board).Bind(int64_t{level + 1}).Bind(score >> kLevelShifts[level]).Bind(delta);
        q.Step();
    }
}

// Adds up ranges that do not overlap. For 70000, level 4 sums slots above 0, level 3 slots 1 to
// 63, level 2 slots 5 to 63 and level 1 slots 274 to 319; the last query counts entries from 70001
// to 70143. Equal scores are left out, so tied players share a rank. The five queries need one
// snapshot, which the caller's transaction gives.
int64_t CountAbove(SqliteStore::Connection& conn, const std::string& game, const std::string& board,
                   int64_t score) {
    int64_t above = 0;
    for (int level = kLevels - 1; level >= 0; --level) {
        int shift = kLevelShifts[level];
        // The end of the wider range this one sits in; the widest level has none.
        int64_t end = level + 1 < kLevels
                          ? ((score >> kLevelShifts[level + 1]) + 1) << (kLevelShifts[level + 1] - shift)
                          : INT64_MAX;
        auto q = conn.Prepare(kSumSlots);
        q.Bind(game).Bind(board).Bind(int64_t{level + 1}).Bind(score >> shift).Bind(end);
        // An aggregate without GROUP BY gives exactly one row, so the result of Step needs no
        // check.
        q.Step();
        above += q.Int(0);
    }
    auto q = conn.Prepare(kCountInSlot);
    q.Bind(game).Bind(board).Bind(score).Bind(((score >> kLevelShifts[0]) + 1) << kLevelShifts[0]);
    q.Step();
    return above + q.Int(0);
}

// Keeps the higher score. The board's player count lives in `boards`, so a page never counts
// a million rows; the caller holds a write transaction.
void StoreBest(SqliteStore::Connection& conn, const std::string& game, const std::string& board,
               const std::string& userId, int64_t score) {
    std::optional<int64_t> known;
    {
        auto q = conn.Prepare(kSelectScore);
        q.Bind(game).Bind(board).Bind(userId);
        if (q.Step()) known = q.Int(0);
    }
    if (known) {
        // An equal or lower score changes nothing, so the counts must stay as they are too.
        if (score <= *known) return;
        auto q = conn.Prepare(kRaiseScore);
        q.Bind(game).Bind(board).Bind(userId).Bind(score);
        q.Step();
        // Moves the player from the old slots to the new ones. Going from 300 to 900 shifts level
        // 1 from slot 1 to 3, while in the wider levels -1 and +1 cancel out in slot 0. The
        // board's player total does not change.
        CountScore(conn, game, board, *known, -1);
        CountScore(conn, game, board, score, 1);
        return;
    }
    // A first score needs all three writes: the range counts, the entry and the board's player
    // total.
    CountScore(conn, game, board, score, 1);
    {
        auto q = conn.Prepare(kInsertEntry);
        q.Bind(game).Bind(board).Bind(userId).Bind(score);
        q.Step();
    }
    auto q = conn.Prepare(kCountPlayer);
    q.Bind(game).Bind(board);
    q.Step();
}

// Gives nothing when the user has no entry; with nobody above, the rank is 1.
std::optional<RankEntry> ReadRank(SqliteStore::Connection& conn, const std::string& game,
                                  const std::string& board, const std::string& userId) {
    int64_t score = 0;
    {
        auto q = conn.Prepare(kSelectScore);
        q.Bind(game).Bind(board).Bind(userId);
        if (!q.Step()) return std::nullopt;
        score = q.Int(0);
    }
    return RankEntry{CountAbove(conn, game, board, score) + 1, score};
}

}  // namespace

RankEntry SqliteStore::SubmitScore(const std::string& game, const std::string& board,
                                   const std::string& userId, int64_t score) {
    // Taken before the lease, so waiting writers do not tie up connections, and released after the
    // connection is back in the pool.
    std::lock_guard writing(writeMutex);
    Lease conn(*this);
    return conn->Transaction([&] {
        StoreBest(*conn, game, board, userId, score);
        // StoreBest has just made sure of the entry in this transaction, so there is a value to
        // dereference. The reply is for the stored best: posting 500 over a 900 returns 900 and
        // its rank.
        return *ReadRank(*conn, game, board, userId);
    });
}

std::optional<RankEntry> SqliteStore::GetRank(const std::string& game, const std::string& board,
                                              const std::string& userId) {
    Lease conn(*this);
    // One read transaction, so the score and the count come from the same snapshot.
    conn->Exec("BEGIN");
    try {
        auto result = ReadRank(*conn, game, board, userId);
        conn->Exec("COMMIT");
        return result;
    } catch (...) {
        // Without the rollback the connection would return to the pool inside a transaction, and
        // the next BEGIN on it would fail.
        sqlite3_exec(conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

RankPage SqliteStore::GetRange(const std::string& game, const std::string& board, int64_t first,
                               int64_t count) {
    Lease conn(*this);
    // Keeps the total, the rows and the first rank on one snapshot while writers go on.
    conn->Exec("BEGIN");
    try {
        RankPage page;
        {
            auto q = conn->Prepare("SELECT players FROM boards WHERE game = ?1 AND board = ?2");
            q.Bind(game).Bind(board);
            page.total = q.Step() ? q.Int(0) : 0;
        }
        {
            auto q = conn->Prepare(
                "SELECT user, score FROM entries WHERE game = ?1 AND board = ?2 "
                "ORDER BY score DESC, user DESC LIMIT ?3 OFFSET ?4");
            // count fills LIMIT and first fills OFFSET, the reverse of the argument order; first
            // is a position counted from 0.
            q.Bind(game).Bind(board).Bind(count).Bind(first);
            while (q.Step()) page.rows.push_back({q.Text(0), 0, q.Int(1)});
        }
        // The first row may continue a tie begun on an earlier page, so its rank is counted and
        // not taken from its position.
        if (!page.rows.empty())
            page.rows.front().rank = CountAbove(*conn, game, board, page.rows.front().score) + 1;
        // Every row before a lower score has a higher one, so a new score's rank is its position.
        for (size_t i = 1; i < page.rows.size(); ++i) {
            // With scores 90, 80, 80, 70 and first = 2, the page holds 80 and 70: the 80 gets rank
            // 2 from CountAbove, and the 70 gets 2 + 1 + 1 = 4.
            page.rows[i].rank = page.rows[i].score == page.rows[i - 1].score
                                    ? page.rows[i - 1].rank
                                    : first + static_cast<int64_t>(i) + 1;
        }
        conn->Exec("COMMIT");
        return page;
    } catch (...) {
        sqlite3_exec(conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

RenameResult SqliteStore::Rename(const std::string& game, const std::string& board, const std::string& fromId,
                                 const std::string& toId) {
    std::lock_guard writing(writeMutex);
    Lease conn(*this);
    return conn->Transaction([&] {
        // Without this test a user's own entry would be reported as taken.
        if (fromId == toId) return RenameResult::nothingToMove;
        {
            auto q = conn->Prepare(kSelectScore);
            q.Bind(game).Bind(board).Bind(toId);
            // Checked ahead of the update, which would otherwise break the primary key and throw.
            if (q.Step()) return RenameResult::taken;
        }
        // Only the user changes, not the score or the board, so neither count table needs an
        // update.
        auto q = conn->Prepare("UPDATE entries SET user = ?4 WHERE game = ?1 AND board = ?2 AND user = ?3");
        q.Bind(game).Bind(board).Bind(fromId).Bind(toId);
        q.Step();
        return sqlite3_changes(conn->db) > 0 ? RenameResult::moved : RenameResult::nothingToMove;
    });
}

int64_t SqliteStore::GetSeason(const std::string& game) {
    Lease conn(*this);
    auto q = conn->Prepare("SELECT season FROM seasons WHERE game = ?1");
    q.Bind(game);
    // A game without a row is in season 1. q is destroyed before conn, so the statement is reset
    // before the connection returns to the pool.
    return q.Step() ? q.Int(0) : 1;
}

int64_t SqliteStore::Rollover(const std::string& game, const std::string& board,
                              const std::string& prevBoard) {
    std::lock_guard writing(writeMutex);
    Lease conn(*this);
    // In each of the three tables the previous board's rows are deleted before the current ones
    // take its name, since rows left behind could clash on the primary key. Afterwards the current
    // board has no rows and starts empty.
    return conn->Transaction([&] {
        {
            auto q = conn->Prepare("DELETE FROM entries WHERE game = ?1 AND board = ?2");
            q.Bind(game).Bind(prevBoard);
            q.Step();
        }
        {
            auto q = conn->Prepare("UPDATE entries SET board = ?3 WHERE game = ?1 AND board = ?2");
            q.Bind(game).Bind(board).Bind(prevBoard);
            q.Step();
        }
        // Both statements take the same three bindings; the DELETE does not use ?2, but its
        // highest parameter number is still 3.
        for (const char* sql : {"DELETE FROM score_counts WHERE game = ?1 AND board = ?3",
                                "UPDATE score_counts SET board = ?3 WHERE game = ?1 AND board = ?2"}) {
            auto q = conn->Prepare(sql);
            q.Bind(game).Bind(board).Bind(prevBoard);
            q.Step();
        }
        {
            auto q = conn->Prepare("DELETE FROM boards WHERE game = ?1 AND board = ?2");
            q.Bind(game).Bind(prevBoard);
            q.Step();
        }
        {
            auto q = conn->Prepare("UPDATE boards SET board = ?3 WHERE game = ?1 AND board = ?2");
            q.Bind(game).Bind(board).Bind(prevBoard);
            q.Step();
        }
        // The first rollover inserts 2 because a missing row already stands for season 1.
        auto q = conn->Prepare(
            "INSERT INTO seasons (game, season) VALUES (?1, 2) "
            "ON CONFLICT (game) DO UPDATE SET season = season + 1 RETURNING season");
        q.Bind(game);
        if (!q.Step()) throw StoreError("season update returned nothing");
        // Read before the loop below steps the statement to its end, since the value belongs to
        // the current row.
        int64_t season = q.Int(0);
        while (q.Step()) {
        }
        return season;
    });
}

bool SqliteStore::AddUserKey(const std::string& game, const std::string& key) {
    std::lock_guard writing(writeMutex);
    Lease conn(*this);
    auto q = conn->Prepare("INSERT OR IGNORE INTO user_keys (game, key) VALUES (?1, ?2)");
    q.Bind(game).Bind(key);
    q.Step();
    // An ignored duplicate changes no row, so true means this call added the key. The single
    // statement commits by itself.
    return sqlite3_changes(conn->db) > 0;
}

bool SqliteStore::HasUserKey(const std::string& game, const std::string& key) {
    Lease conn(*this);
    auto q = conn->Prepare("SELECT 1 FROM user_keys WHERE game = ?1 AND key = ?2");
    q.Bind(game).Bind(key);
    return q.Step();
}

// The whole list is one transaction, so a failure stores none of it and there is one commit
// instead of one per entry. A user listed twice, or already on the board, keeps the highest score.
void SqliteStore::LoadScores(const std::string& game, const std::string& board,
                             const std::vector<std::pair<std::string, int64_t>>& entries) {
    std::lock_guard writing(writeMutex);
    Lease conn(*this);
    conn->Transaction([&] {
        for (const auto& [user, score] : entries) StoreBest(*conn, game, board, user, score);
        return 0;
    });
}

}  // namespace leaderboard

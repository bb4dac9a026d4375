/*
 * Stores the player's preferences as key-value pairs in one SQLite file, offers the same behaviour
 * in a map, and hands out the store the process shares. Get and Set sit above a store's Read and
 * Write: they reduce the detailed result to an optional or a bool and log what went wrong. The
 * SQLite store prepares its statements once, in Open, and reuses them, so a call must reset the
 * one it used. Prefs::Store opens the file on first use, moves a damaged one aside, and falls back
 * to memory when no file can be opened.
 */
#include "engine/platform/Prefs.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine {

// A busy or failed read gives none just as a missing key does, and only the log line tells them
// apart; a caller for whom the difference matters has to use Read.
std::optional<IPrefs::Value> IPrefs::Get(const std::string& key) const {
    ReadResult read = Read(key);
    if (read.status == ReadResult::Status::Found) return std::move(read.value);
    if (read.status != ReadResult::Status::Missing)
        Log::Error("preferences: read of '" + key + "' failed: " + read.error);
    return std::nullopt;
}

bool IPrefs::Set(const std::string& key, const Value& value) {
    WriteResult write = Write(key, value, kDefaultWaitMs);
    if (!write.written()) Log::Error("preferences: write of '" + key + "' failed: " + write.error);
    return write.written();
}

std::string IPrefs::GetString(const std::string& key, const std::string& fallback) const {
    auto value = Get(key);
    if (value && std::holds_alternative<std::string>(*value)) return std::get<std::string>(*value);
    return fallback;
}

// The stored type must match: a value saved as the string "5" gives the fallback here, since
// nothing is parsed.
int IPrefs::GetInt(const std::string& key, int fallback) const {
    auto value = Get(key);
    if (value && std::holds_alternative<int>(*value)) return std::get<int>(*value);
    return fallback;
}

// ---- SQLite ----

struct SqlitePrefs::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* keys = nullptr;
    // Statements go before the connection, because sqlite3_close refuses while one is unfinalized.
    // Finalizing null does nothing, so a Db that Open gave up on halfway is released here too.
    ~Db() {
        for (sqlite3_stmt* s : {get, set, del, keys}) sqlite3_finalize(s);
        if (handle) sqlite3_close(handle);
    }
};

namespace {
// Resets a prepared statement when the call that used it ends, whatever the path.
struct StatementUse {
    sqlite3_stmt* stmt;
    ~StatementUse() {
        // A SELECT left unreset would keep its read transaction open and hold back checkpoints of
        // the log. Resetting keeps the bindings, so they are cleared separately.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void LogSqliteError(sqlite3* db, const char* what) {
    Log::Error(std::string("preferences: ") + what + " failed: " + sqlite3_errmsg(db));
}

// Another connection's lock (or a lock of this process's own shared cache): it passes.
bool IsBusy(int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xFF = 5, which is SQLITE_BUSY.
    int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Waits for another connection's lock for the length of one call, then returns to the usual wait.
struct BusyWait {
    sqlite3* handle;
    int ms;
    BusyWait(sqlite3* handle, int ms) : handle(handle), ms(ms) {
        // The timeout belongs to the connection, so it is touched only when the call asks for
        // another wait than the usual one. With zero or less a locked store fails at once: -1 is
        // passed on as 0.
        if (ms != IPrefs::kDefaultWaitMs) sqlite3_busy_timeout(handle, ms < 0 ? 0 : ms);
    }
    ~BusyWait() {
        if (ms != IPrefs::kDefaultWaitMs) sqlite3_busy_timeout(handle, IPrefs::kDefaultWaitMs);
    }
};

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace
std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::filesystem::path& path, std::string& error) {
    // Db owns whatever has been acquired so far, so an early return below closes the connection
    // and finalizes the statements already prepared.
    auto db = std::make_unique<Db>();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (sqlite3_open_v2(path.c_str(), &db->handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open preferences database '" + path.string() +
                "': " + (db->handle ? sqlite3_errmsg(db->handle) : "out of memory");
        return nullptr;
    }
    sqlite3_busy_timeout(db->handle, kDefaultWaitMs);
    // Write-ahead logging: a commit is one append to the log, and a reader never sees a torn
    // write. Once a write returns it survives the process being killed at any moment; the log is
    // synced at checkpoints rather than on every commit, so a power cut can lose the newest
    // commits but never leaves a damaged database.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
    char* message = nullptr;
    if (sqlite3_exec(db->handle, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        error = "cannot prepare preferences database '" + path.string() + "': " + (message ? message : "?");
        sqlite3_free(message);
        return nullptr;
    }
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&db->get, "SELECT value FROM prefs WHERE key = ?1"},
        {&db->set,
         "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2"},
        {&db->del, "DELETE FROM prefs WHERE key = ?1"},
        {&db->keys, "SELECT key FROM prefs ORDER BY key"},
    };
    // The setup has to come first, because preparing compiles a statement against the schema and
    // fails when the table does not exist.
    for (auto& s : statements) {
        if (sqlite3_prepare_v3(db->handle, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
            SQLITE_OK) {
            error = std::string("cannot prepare preferences statement: ") + sqlite3_errmsg(db->handle);
            return nullptr;
        }
    }
    return std::unique_ptr<SqlitePrefs>(new SqlitePrefs(std::move(db), path));
}

SqlitePrefs::SqlitePrefs(std::unique_ptr<Db> db, std::filesystem::path file)
    : db(std::move(db)), file(std::move(file)) {}

SqlitePrefs::~SqlitePrefs() = default;

IPrefs::ReadResult SqlitePrefs::Read(const std::string& key) const {
    StatementUse use{db->get};
    sqlite3_bind_text(db->get, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(db->get);
    ReadResult read;
    if (rc == SQLITE_DONE) return read;
    if (rc != SQLITE_ROW) {
        read.status = IsBusy(rc) ? ReadResult::Status::Busy : ReadResult::Status::Failed;
        read.error = sqlite3_errmsg(db->handle);
        return read;
    }
    read.status = ReadResult::Status::Found;
    // The value column has no declared type, so SQLite keeps an int as INTEGER and a string as
    // TEXT: the string "7" comes back as a string, the int 7 as an int.
    if (sqlite3_column_type(db->get, 0) == SQLITE_INTEGER) {
        read.value = static_cast<int>(sqlite3_column_int64(db->get, 0));
    } else {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(db->get, 0));
        // Asked after sqlite3_column_text, so that it counts the bytes of the UTF-8 form; passing
        // the length keeps zero bytes inside a value.
        int bytes = sqlite3_column_bytes(db->get, 0);
        read.value = std::string(text ? text : "", static_cast<size_t>(bytes));
    }
    return read;
}

IPrefs::WriteResult SqlitePrefs::Write(const std::string& key, const Value& value, int waitMs) {
    StatementUse use{db->set};
    BusyWait wait(db->handle, waitMs);
    sqlite3_bind_text(db->set, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int64(db->set, 2, *i);
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(db->set, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    // No transaction is open around it, so this step both writes and commits: SQLITE_DONE means
    // stored, and another code leaves the earlier value in place.
    int rc = sqlite3_step(db->set);
    WriteResult write;
    if (rc != SQLITE_DONE) {
        write.status = IsBusy(rc) ? WriteResult::Status::Busy : WriteResult::Status::Failed;
        write.error = sqlite3_errmsg(db->handle);
    }
    return write;
}

// Deleting a key that is not stored also ends in SQLITE_DONE, so true means that the key is gone,
// not that it was there.
bool SqlitePrefs::Delete(const std::string& key) {
    StatementUse use{db->del};
    sqlite3_bind_text(db->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(db->del) != SQLITE_DONE) {
        LogSqliteError(db->handle, "delete");
        return false;
    }
    return true;
}

std::vector<std::string> SqlitePrefs::Keys() const {
    StatementUse use{db->keys};
    std::vector<std::string> out;
    int rc;
    while ((rc = sqlite3_step(db->keys)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(db->keys, 0));
        out.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(db->keys, 0)));
    }
    // After an error the keys read so far are still returned, so the list can be incomplete and
    // only the log tells.
    if (rc != SQLITE_DONE) LogSqliteError(db->handle, "listing");
    return out;
}

std::optional<std::string> SqlitePrefs::KeepCopy(std::string& error) {
    namespace fs = std::filesystem;
    // SQLite's online backup copies the pages as they are, damaged ones too, and sees the
    // commits still in the write-ahead log. It goes to a scratch file first, so that no name
    // holds half a copy.
    fs::path scratch = file;
    scratch += ".copying";
    std::error_code ec;
    // A scratch file left by an interrupted call would otherwise be opened as the target of this
    // backup.
    fs::remove(scratch, ec);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(scratch.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db->handle, "main")) {
            // -1 copies all remaining pages in one step. Its SQLITE_DONE is turned into SQLITE_OK,
            // so that one test below covers opening, starting and copying.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        } else {
            rc = sqlite3_errcode(copy);
        }
    }
    if (rc != SQLITE_OK) error = std::string("cannot copy ") + file.string() + ": " + sqlite3_errstr(rc);
    // Closed before the file is read and renamed, so that nothing still holds it open; closing
    // null does nothing.
    sqlite3_close(copy);
    if (rc != SQLITE_OK) {
        fs::remove(scratch, ec);
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadWholeFile(scratch);
    // Takes the first free name, unless an identical copy turns up before it. With other content
    // in ".damaged" and ".damaged.2" free, n = 1 moves on and n = 2 renames the scratch file. If
    // the scratch file could not be read, no earlier copy counts as identical.
    for (int n = 1;; ++n) {
        fs::path name = file;
        name += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        if (fs::exists(name, ec)) {
            if (bytes && ReadWholeFile(name) == bytes) {
                fs::remove(scratch, ec);
                return name.filename().string();
            }
            continue;
        }
        fs::rename(scratch, name, ec);
        if (ec) {
            error = "cannot keep the copy as " + name.string() + ": " + ec.message();
            fs::remove(scratch, ec);
            return std::nullopt;
        }
        return name.filename().string();
    }
}

// ---- in memory ----

IPrefs::ReadResult MemoryPrefs::Read(const std::string& key) const {
    ReadResult read;
    if (busyReads) {
        read.status = ReadResult::Status::Busy;
        read.error = "database is locked";
        return read;
    }
    if (unreadable.count(key)) {
        read.status = ReadResult::Status::Failed;
        read.error = "database disk image is malformed";
        return read;
    }
    auto it = values.find(key);
    if (it == values.end()) return read;
    read.status = ReadResult::Status::Found;
    read.value = it->second;
    return read;
}

IPrefs::WriteResult MemoryPrefs::Write(const std::string& key, const Value& value, int waitMs) {
    // Recorded ahead of the failure switches, so the wait of a refused write is seen too;
    // writeCount grows only for writes and deletes that go through.
    lastWaitMs = waitMs;
    if (failWrites) return {WriteResult::Status::Failed, "disk I/O error"};
    if (busyWrites) return {WriteResult::Status::Busy, "database is locked"};
    ++writeCount;
    values[key] = value;
    return {};
}

bool MemoryPrefs::Delete(const std::string& key) {
    if (failWrites || busyWrites) return false;
    ++writeCount;
    values.erase(key);
    return true;
}

std::vector<std::string> MemoryPrefs::Keys() const {
    std::vector<std::string> out;
    for (auto& [key, value] : values) out.push_back(key);
    return out;
}

// Names count from 1: if the second kept copy equals the present values, the answer is "copy 2 in
// memory" and nothing is added. No path fails, so the error text is left alone.
std::optional<std::string> MemoryPrefs::KeepCopy(std::string&) {
    for (size_t i = 0; i < copies.size(); ++i)
        if (copies[i] == values) return "copy " + std::to_string(i + 1) + " in memory";
    copies.push_back(values);
    return "copy " + std::to_string(copies.size()) + " in memory";
}

// ---- the process's store ----

namespace {
std::unique_ptr<IPrefs>& Installed() {
    static std::unique_ptr<IPrefs> store;
    return store;
}

bool IsDamageCode(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// Whether the file at PATH is a damaged database (not a database at all, or pages that cannot
// be read), as opposed to one that is busy with another program or out of reach.
bool IsDamagedDatabase(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    sqlite3* handle = nullptr;
    bool damaged = false;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(check, 0);
                // quick_check answers with the single row "ok" when it finds nothing wrong and
                // otherwise with rows describing problems, so the first row decides.
                damaged = !text || std::string(reinterpret_cast<const char*>(text)) != "ok";
            }
        }
        sqlite3_finalize(check);
    }
    // Opening does not yet read the content, so a file that is no database is found out by the
    // prepare or the step, whose code is judged here. A busy code matches neither damage code and
    // leaves the file where it is.
    damaged = damaged || IsDamageCode(rc);
    sqlite3_close(handle);
    return damaged;
}

// Moves the damaged store at PATH, with its write-ahead log, to the first free name of
// "prefs.sqlite.damaged", "prefs.sqlite.damaged.2", ...; the new name, or none when it could
// not be moved.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path name = path;
        name += n == 1 ? std::string(".damaged") : ".damaged." + std::to_string(n);
        if (fs::exists(name, ec)) continue;
        fs::rename(path, name, ec);
        if (ec) return std::nullopt;
        fs::path wal = path, shm = path;
        wal += "-wal";
        shm += "-shm";
        // SQLite finds the log by the database's name plus "-wal", so it has to follow the rename:
        // its commits belong to the damaged file, not to the new store. The "-shm" file is only an
        // index of the log and can be rebuilt.
        if (fs::exists(wal, ec)) {
            fs::path keptWal = name;
            keptWal += "-wal";
            fs::rename(wal, keptWal, ec);
        }
        fs::remove(shm, ec);
        return name;
    }
}
}  // namespace

std::filesystem::path Prefs::DefaultPath() {
    return Content::UserDataDir() / "prefs.sqlite";
}

IPrefs& Prefs::Store() {
    auto& store = Installed();
    if (!store) {
        std::string error;
        store = SqlitePrefs::Open(DefaultPath(), error);
        // A damaged file would lose everything saved from now on, start after start: it is kept
        // aside for a repair and a new store takes its place.
        if (!store && IsDamagedDatabase(DefaultPath())) {
            if (std::optional<std::filesystem::path> kept = MoveAside(DefaultPath())) {
                Log::Error(error + "; the damaged store is kept as " + kept->filename().string() +
                           " and a new one is started");
                store = SqlitePrefs::Open(DefaultPath(), error);
            }
        }
        if (!store) {
            // The game still runs, but nothing it saves will outlive the process: say so loudly.
            Log::Error(error + "; preferences are kept in memory only and will be lost on exit");
            // Stays installed until Use replaces it; later calls do not try the file again.
            store = std::make_unique<MemoryPrefs>();
        }
    }
    return *store;
}

// Destroys the previous store, so a reference obtained from Store earlier must not be used
// afterwards.
void Prefs::Use(std::unique_ptr<IPrefs> store) {
    Installed() = std::move(store);
}

}  // namespace engine

#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A persistent key-value store with string and integer values (the player's preferences and
// saved profile). Every write is committed when the call returns and outlives the process.
class IPrefs {
public:
    using Value = std::variant<std::string, int>;

    // What one read found. Busy and Failed say nothing about the key: a value may well be stored
    // there, so a caller must not take them for "not set".
    struct ReadResult {
        enum class Status {
            Found,
            Missing,
            Busy,    // another connection holds the store locked for longer than the read waits
            Failed,  // the store could not be read (a damaged page, an I/O error)
        };
        Status status = Status::Missing;
        Value value;
        std::string error;  // the store's own words when Busy or Failed
    };
    struct WriteResult {
        enum class Status { Written, Busy, Failed };
        Status status = Status::Written;
        std::string error;
        bool written() const { return status == Status::Written; }
    };
    // The wait of Get, Set and Delete for another connection's lock.
    static constexpr int kDefaultWaitMs = 2000;

    virtual ~IPrefs() = default;

    virtual ReadResult Read(const std::string& key) const = 0;
    // Writes KEY, waiting at most WAITMS for a lock another connection holds; logs nothing (the
    // caller says what a failure means). On failure the previous value is still in place.
    virtual WriteResult Write(const std::string& key, const Value& value, int waitMs) = 0;
    virtual bool Delete(const std::string& key) = 0;
    // Every key in name order.
    virtual std::vector<std::string> Keys() const = 0;
    // Keeps a copy of the whole store beside it (for a store that has become partly unreadable),
    // never replacing an earlier copy; an earlier copy with the same content is reused. Returns
    // the copy's name, or none with ERROR filled.
    virtual std::optional<std::string> KeepCopy(std::string& error) = 0;

    // The value, or none when not set; a read that fails is logged and gives none as well.
    std::optional<Value> Get(const std::string& key) const;
    // False, with a log line, when the store could not write.
    bool Set(const std::string& key, const Value& value);

    // Convenience forms with the store's usual defaults: a missing key or a value of the other
    // type gives FALLBACK.
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    int GetInt(const std::string& key, int fallback = 0) const;
    bool HasKey(const std::string& key) const { return Get(key).has_value(); }
    bool SetString(const std::string& key, const std::string& value) { return Set(key, Value(value)); }
    bool SetInt(const std::string& key, int value) { return Set(key, Value(value)); }
};

// The store in one SQLite database file. Each write is its own committed transaction, so a
// process killed at any moment leaves the last committed value readable.
class SqlitePrefs final : public IPrefs {
public:
    // Opens (creating when needed) the database at PATH; none with ERROR filled on failure.
    static std::unique_ptr<SqlitePrefs> Open(const std::filesystem::path& path, std::string& error);
    ~SqlitePrefs() override;

    ReadResult Read(const std::string& key) const override;
    WriteResult Write(const std::string& key, const Value& value, int waitMs) override;
    bool Delete(const std::string& key) override;
    std::vector<std::string> Keys() const override;
    // The copy is a database file named after the store: "prefs.sqlite.damaged", then
    // "prefs.sqlite.damaged.2", ... Pages that cannot be read are copied as they are, so a repair
    // tool can still salvage what they hold.
    std::optional<std::string> KeepCopy(std::string& error) override;

    const std::filesystem::path& path() const { return file; }

private:
    struct Db;
    SqlitePrefs(std::unique_ptr<Db> db, std::filesystem::path file);
    std::unique_ptr<Db> db;
    std::filesystem::path file;
};

// The test double: the same behaviour in memory, nothing persisted.
class MemoryPrefs final : public IPrefs {
public:
    ReadResult Read(const std::string& key) const override;
    WriteResult Write(const std::string& key, const Value& value, int waitMs) override;
    bool Delete(const std::string& key) override;
    std::vector<std::string> Keys() const override;
    // Kept in COPIES.
    std::optional<std::string> KeepCopy(std::string& error) override;

    // When set, every write fails (a full disk, a read-only folder).
    bool failWrites = false;
    // When set, every write finds the store locked by another program.
    bool busyWrites = false;
    // Keys whose reads fail as on a damaged page.
    std::set<std::string> unreadable;
    // When set, every read finds the store locked by another program.
    bool busyReads = false;
    int writeCount = 0;
    // The wait for a lock the last write was given.
    int lastWaitMs = -1;
    std::vector<std::map<std::string, Value>> copies;

private:
    std::map<std::string, Value> values;
};

// The process's preferences store. By default the SQLite file "prefs.sqlite" in the user's data
// folder, opened on first use; tests and tools install their own.
class Prefs {
public:
    static IPrefs& Store();
    // Replaces the store (none returns to the default, reopened on next use).
    static void Use(std::unique_ptr<IPrefs> store);
    static std::filesystem::path DefaultPath();
};

}  // namespace engine

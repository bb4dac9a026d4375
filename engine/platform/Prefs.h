#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A persistent key-value store with string and integer values (the player's preferences and
// saved profile). Every write is committed when the call returns and outlives the process.
class IPrefs {
public:
    using Value = std::variant<std::string, int>;
    virtual ~IPrefs() = default;

    virtual std::optional<Value> Get(const std::string& key) const = 0;
    // False when the store could not write; the previous value is then still in place.
    virtual bool Set(const std::string& key, const Value& value) = 0;
    virtual bool Delete(const std::string& key) = 0;
    // Every key in name order.
    virtual std::vector<std::string> Keys() const = 0;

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

    std::optional<Value> Get(const std::string& key) const override;
    bool Set(const std::string& key, const Value& value) override;
    bool Delete(const std::string& key) override;
    std::vector<std::string> Keys() const override;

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
    std::optional<Value> Get(const std::string& key) const override;
    bool Set(const std::string& key, const Value& value) override;
    bool Delete(const std::string& key) override;
    std::vector<std::string> Keys() const override;

    // When set, every write fails (a full disk, a read-only folder).
    bool failWrites = false;
    int writeCount = 0;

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

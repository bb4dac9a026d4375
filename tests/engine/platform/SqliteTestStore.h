#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A second connection to a preferences database, as another program would open one (a backup
// tool, a database browser, a second copy of the game).
class SqliteTestStore {
public:
    explicit SqliteTestStore(const std::filesystem::path& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK) << path;
    }
    ~SqliteTestStore() { sqlite3_close(db); }
    SqliteTestStore(const SqliteTestStore&) = delete;
    SqliteTestStore& operator=(const SqliteTestStore&) = delete;

    void Exec(const std::string& sql) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    // Takes the write lock until Release: every other connection's write finds the store busy.
    void HoldWriteLock() { Exec("BEGIN IMMEDIATE"); }
    void Release() { Exec("COMMIT"); }

    // Overwrites the header of the page that holds the prefs table of the database at PATH, which
    // no connection may have open: every read and write of the table then fails as on a damaged
    // disk, while the file still opens.
    static void DamageTablePage(const std::filesystem::path& path) {
        int pageSize = 0, rootPage = 0;
        {
            SqliteTestStore store(path);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(store.db,
                               "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                               "WHERE name = 'prefs'",
                               -1, &stmt, nullptr);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            rootPage = sqlite3_column_int(stmt, 0);
            pageSize = sqlite3_column_int(stmt, 1);
            sqlite3_finalize(stmt);
            // Everything into the main file, so that the damage is not covered by the log.
            store.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        ASSERT_GT(rootPage, 1);
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        std::fseek(f, static_cast<long>(rootPage - 1) * pageSize, SEEK_SET);
        const unsigned char garbage[8] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
        std::fwrite(garbage, 1, sizeof garbage, f);
        std::fclose(f);
    }

private:
    sqlite3* db = nullptr;
};

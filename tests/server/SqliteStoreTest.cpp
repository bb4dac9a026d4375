#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "server/SqliteStore.h"
#include "tests/server/ServiceFixture.h"

namespace leaderboard::testing {
namespace {

// A file from an older layout holds the entries but not the counts that ranks and pages are read
// from now: opening it rebuilds them, so no rank comes out wrong.
TEST(SqliteStoreTest, CountsAreRebuiltFromTheEntriesOfAnOlderFile) {
    auto folder =
        std::filesystem::temp_directory_path() / ("arena-leaderboard-sqlite-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string path = (folder / "board.db").string();
    std::vector<int64_t> scores = {3, 300, 70000, 70000, 5000000, 2147483647};
    {
        SqliteStore store(path);
        for (size_t i = 0; i < scores.size(); ++i)
            store.SubmitScore("arena", "s1", EntryId("M" + std::to_string(i + 1), "Migrated"), scores[i]);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE score_counts; DROP TABLE boards; PRAGMA user_version = 0", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    SqliteStore store(path);
    EXPECT_EQ(store.GetRange("arena", "s1", 0, 2).total, 6);
    for (size_t i = 0; i < scores.size(); ++i) {
        auto rank = store.GetRank("arena", "s1", EntryId("M" + std::to_string(i + 1), "Migrated"));
        ASSERT_TRUE(rank);
        int64_t above = std::count_if(scores.begin(), scores.end(), [&](int64_t s) { return s > scores[i]; });
        EXPECT_EQ(rank->rank, above + 1) << scores[i];
    }
    // The rebuilt counts keep up with new posts.
    store.SubmitScore("arena", "s1", EntryId("M1", "Migrated"), 80000);
    EXPECT_EQ(store.GetRank("arena", "s1", EntryId("M1", "Migrated"))->rank, 3);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace leaderboard::testing

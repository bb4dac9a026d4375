/*
 * Checks the preference stores: the in-memory double and the SQLite store share one set of
 * expectations, and the SQLite store is also put through a killed process, a damaged file, a
 * foreign lock and an unusable path. Each SQLite test gets its own folder, and Open always opens
 * the same file in it, so closing and reopening shows what really reached the disk. The last test
 * goes through the global Prefs and Content settings and has to put them back.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "tests/engine/platform/SqliteTestStore.h"

namespace {
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SqlitePrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // A random name keeps tests running at the same time from sharing a store.
        dir = std::filesystem::temp_directory_path() / ("arena-prefs-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::unique_ptr<engine::SqlitePrefs> Open() {
        std::string error;
        auto prefs = engine::SqlitePrefs::Open(dir / "prefs.sqlite", error);
        EXPECT_TRUE(prefs) << error;
        return prefs;
    }
    std::filesystem::path dir;
};

// The behaviour every store shares, run against the real one and the double.
void ExerciseStore(engine::IPrefs& prefs) {
    // Needs a store in which none of these keys is set, and leaves values behind that the
    // persistence test reads again after reopening.
    EXPECT_FALSE(prefs.HasKey("GameData"));
    EXPECT_EQ(prefs.GetString("GameData"), "");
    EXPECT_EQ(prefs.GetInt("AgreementCheck", 7), 7);
    EXPECT_TRUE(prefs.SetString("GameData", "abc=="));
    EXPECT_TRUE(prefs.SetInt("AgreementCheck", 1));
    EXPECT_EQ(prefs.GetString("GameData"), "abc==");
    EXPECT_EQ(prefs.GetInt("AgreementCheck"), 1);
    // A value of the other type reads as the fallback; a numeric text stays text.
    EXPECT_EQ(prefs.GetInt("GameData", -1), -1);
    EXPECT_TRUE(prefs.SetString("Number", "123"));
    EXPECT_EQ(prefs.GetInt("Number", -1), -1);
    EXPECT_EQ(prefs.GetString("Number"), "123");
    // Overwrite, empty text, embedded quotes and non-ASCII keys and values.
    EXPECT_TRUE(prefs.SetString("GameData", ""));
    // An empty text counts as set: the key exists, and the fallback "x" is not returned.
    EXPECT_TRUE(prefs.HasKey("GameData"));
    EXPECT_EQ(prefs.GetString("GameData", "x"), "");
    // The quote and the SQL in the key must be stored as plain characters; if they were pasted
    // into a statement, the table could be dropped.
    EXPECT_TRUE(prefs.SetString("이름'; DROP TABLE prefs;--", "\xED\x95\x9C \"q\""));
    EXPECT_EQ(prefs.GetString("이름'; DROP TABLE prefs;--"), "\xED\x95\x9C \"q\"");
    EXPECT_TRUE(prefs.Delete("Number"));
    EXPECT_FALSE(prefs.HasKey("Number"));
    // Deleting a key that was never set counts as success.
    EXPECT_TRUE(prefs.Delete("never set"));
    // The keys come sorted, not in the order they were set: GameData was written first but is
    // listed second. The Korean key is last because its bytes are above all ASCII letters.
    EXPECT_EQ(prefs.Keys(),
              (std::vector<std::string>{"AgreementCheck", "GameData", "이름'; DROP TABLE prefs;--"}));
}
}  // namespace

TEST(MemoryPrefsTest, BehavesLikeAStore) {
    engine::MemoryPrefs prefs;
    ExerciseStore(prefs);
    prefs.failWrites = true;
    EXPECT_FALSE(prefs.SetString("AgreementCheck", "x"));
    // A refused write has to leave the old value in place.
    EXPECT_EQ(prefs.GetInt("AgreementCheck"), 1);
}

TEST_F(SqlitePrefsTest, BehavesLikeAStoreAndPersists) {
    {
        auto prefs = Open();
        // The store is destroyed at the end of this block, so the values below come from the file
        // and not from memory.
        ExerciseStore(*prefs);
    }
    auto reopened = Open();
    EXPECT_EQ(reopened->GetInt("AgreementCheck"), 1);
    EXPECT_EQ(reopened->GetString("이름'; DROP TABLE prefs;--"), "\xED\x95\x9C \"q\"");
}

TEST_F(SqlitePrefsTest, AKilledWriterLeavesTheLastCommittedValue) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto prefs = engine::SqlitePrefs::Open(dir / "prefs.sqlite", error);
        // _exit ends the child at once, without running the exit handlers it inherited from the
        // test program.
        if (!prefs) _exit(3);
        // The loop has no end, so the child never runs into the parent's half of the test; only
        // the kill stops it.
        for (int i = 1;; ++i) {
            prefs->SetInt("counter", i);
            prefs->SetString("text", std::to_string(i));
            // Both writes of round 200 have returned by now, so the parent may count on a counter
            // of at least 200.
            if (i == 200) {
                // Tell the parent by a file that a good many commits are done, then keep writing.
                std::FILE* f = std::fopen((dir / "ready").c_str(), "w");
                if (f) std::fclose(f);
            }
        }
    }
    while (!std::filesystem::exists(dir / "ready")) usleep(1000);
    // SIGKILL can't be caught, so the store gets no chance to finish or clean up.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its locks with it, before the file is opened
    // again.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto prefs = Open();
    int counter = prefs->GetInt("counter", -1);
    EXPECT_GE(counter, 200);
    // Each write committed on its own: the text is the counter or the one just before it.
    int text = std::stoi(prefs->GetString("text", "-1"));
    // Killed between the two writes of round 250, the child leaves counter 250 and text 249. Any
    // wider gap would mean that a finished write was lost.
    EXPECT_TRUE(text == counter || text == counter - 1) << counter << " " << text;
}

TEST_F(SqlitePrefsTest, ReportsAFolderItCannotUse) {
    std::filesystem::path file = dir / "file";
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
    std::string error;
    // The parent of this path is a regular file, so no database can be opened or created beneath
    // it.
    EXPECT_FALSE(engine::SqlitePrefs::Open(file / "prefs.sqlite", error));
    EXPECT_NE(error.find("prefs.sqlite"), std::string::npos) << error;
}

TEST_F(SqlitePrefsTest, AnUnreadablePageIsNeitherAValueNorNotSet) {
    {
        auto prefs = Open();
        prefs->SetString("GameData", "abc==");
        prefs->SetInt("AgreementCheck", 1);
    }
    using Status = engine::IPrefs::ReadResult::Status;
    {
        auto prefs = Open();
        // Read once before the damage, to show that the failure further down comes from the
        // damaged page alone.
        EXPECT_EQ(prefs->Read("GameData").status, Status::Found);
        EXPECT_EQ(prefs->Read("never set").status, Status::Missing);
        // The stored type comes back as it is: a number is no text.
        EXPECT_EQ(prefs->Read("AgreementCheck").value, engine::IPrefs::Value(1));
    }
    SqliteTestStore::DamageTablePage(dir / "prefs.sqlite");
    // Opening still succeeds, as the damage is in the table's page; it shows only when a value is
    // read.
    auto prefs = Open();
    engine::IPrefs::ReadResult read = prefs->Read("GameData");
    // Failed is kept apart from Missing so that a caller doesn't take a broken store for a new one
    // and write defaults over it.
    EXPECT_EQ(read.status, Status::Failed);
    EXPECT_NE(read.error.find("malformed"), std::string::npos) << read.error;
    // Must exist before Get is called, to catch what it logs. Get returns just a value or nothing,
    // so the log is where the failure shows.
    engine::LogCapture log;
    EXPECT_FALSE(prefs->Get("GameData"));
    EXPECT_TRUE(log.Contains("preferences: read of 'GameData' failed"));
}

TEST_F(SqlitePrefsTest, AWriteWaitsForAnotherProgramsLockOnlyAsLongAsAsked) {
    auto prefs = Open();
    ASSERT_TRUE(prefs->SetString("GameData", "old"));
    SqliteTestStore other(dir / "prefs.sqlite");
    other.HoldWriteLock();
    // The last argument limits the wait. The lock isn't released until later in this same thread,
    // so an unlimited wait would hang here.
    engine::IPrefs::WriteResult write = prefs->Write("GameData", std::string("new"), 1);
    EXPECT_EQ(write.status, engine::IPrefs::WriteResult::Status::Busy);
    EXPECT_NE(write.error.find("locked"), std::string::npos) << write.error;
    // Reads go on while another program writes.
    EXPECT_EQ(prefs->GetString("GameData"), "old");
    other.Release();
    // The same write goes through once the lock is gone, so Busy left the store usable.
    EXPECT_TRUE(prefs->Write("GameData", std::string("new"), 1).written());
    EXPECT_EQ(prefs->GetString("GameData"), "new");
}

TEST_F(SqlitePrefsTest, KeptCopiesHoldEveryPageAndNeverReplaceEachOther) {
    std::string error;
    {
        auto prefs = Open();
        prefs->SetString("GameData", "first");
        EXPECT_EQ(prefs->KeepCopy(error), "prefs.sqlite.damaged") << error;
        // The same content again: the earlier copy is the copy.
        EXPECT_EQ(prefs->KeepCopy(error), "prefs.sqlite.damaged") << error;
        prefs->SetString("GameData", "second");
        // The content has changed, so the copy takes the next free name and the first one stays as
        // it was.
        EXPECT_EQ(prefs->KeepCopy(error), "prefs.sqlite.damaged.2") << error;
    }
    auto copy = engine::SqlitePrefs::Open(dir / "prefs.sqlite.damaged", error);
    ASSERT_TRUE(copy) << error;
    // The copy opens as a store of its own and still has the value from before the second write.
    EXPECT_EQ(copy->GetString("GameData"), "first");
    copy.reset();

    // A damaged page is copied as it is, for a repair tool to work on.
    SqliteTestStore::DamageTablePage(dir / "prefs.sqlite");
    auto prefs = Open();
    EXPECT_EQ(prefs->KeepCopy(error), "prefs.sqlite.damaged.3") << error;
    // Closed first, so that both files are at rest when their bytes are compared.
    prefs.reset();
    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string original = bytes(dir / "prefs.sqlite"), kept = bytes(dir / "prefs.sqlite.damaged.3");
    ASSERT_EQ(original.size(), kept.size());
    // An SQLite file starts with a header of 100 bytes; everything after it has to match byte for
    // byte.
    EXPECT_EQ(original.substr(100), kept.substr(100));  // all but the file header's counters
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite.copying"));
}

// The game's own store: a file that is no database (cut short, overwritten) is kept aside and a
// new store takes what the game saves from then on; a healthy one that another program holds is
// never moved.
TEST_F(SqlitePrefsTest, TheGameStoreKeepsADamagedFileAsideAndSavesAgain) {
    const std::filesystem::path file = dir / "prefs.sqlite";
    // The plus signs turn both lambdas into plain function pointers. Without them each would have
    // its own type, and auto could not deduce a list from the two.
    auto damages = {+[](const std::filesystem::path& f) {
                        std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
                    },
                    +[](const std::filesystem::path& f) {
                        // Opening for both reading and writing keeps the rest of the file; only
                        // the first 39 bytes are replaced, and with them the signature SQLite
                        // looks for.
                        std::fstream out(f, std::ios::in | std::ios::out | std::ios::binary);
                        out.write("garbage garbage garbage garbage garbage", 39);
                    }};
    const std::filesystem::path previousDir = engine::Content::UserDataDir();
    engine::Content::SetUserDataDir(dir);
    int n = 0;
    for (auto damage : damages) {
        SCOPED_TRACE(n);
        // Each round starts with a new store, but the copy kept by the first round stays, so the
        // second has to use the name ending in ".2".
        std::filesystem::remove(file);
        {
            auto prefs = Open();
            // 200 values of 100 characters are 20,000 bytes, enough to fill several pages, so that
            // halving the file cuts away real content.
            for (int i = 0; i < 200; ++i) prefs->SetString("key" + std::to_string(i), std::string(100, 'x'));
        }
        damage(file);
        // Read after the damage: the copy kept aside must equal the broken file, not the healthy
        // one.
        const std::string before = ReadFile(file);
        // Drops the store in use, so that the next call to Store opens the file in this test's
        // folder.
        engine::Prefs::Use(nullptr);
        EXPECT_TRUE(engine::Prefs::Store().SetString("GameData", "saved"));
        // Lets go of the store before the test opens the same file on its own.
        engine::Prefs::Use(nullptr);
        const std::filesystem::path kept = dir / (n == 0 ? "prefs.sqlite.damaged" : "prefs.sqlite.damaged.2");
        ASSERT_TRUE(std::filesystem::exists(kept));
        EXPECT_EQ(ReadFile(kept), before);
        std::string error;
        auto reopened = engine::SqlitePrefs::Open(file, error);
        ASSERT_TRUE(reopened) << error;
        EXPECT_EQ(reopened->GetString("GameData"), "saved");
        ++n;
    }

    SqliteTestStore other(file);
    other.HoldWriteLock();
    engine::Prefs::Use(nullptr);
    // The file is healthy here but locked. Only the attempt to open it matters; the store it
    // returns isn't used.
    engine::Prefs::Store();
    engine::Prefs::Use(nullptr);
    other.Release();
    // A third copy would mean that the lock was mistaken for damage.
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite.damaged.3"));
    std::string error;
    auto healthy = engine::SqlitePrefs::Open(file, error);
    ASSERT_TRUE(healthy) << error;
    EXPECT_EQ(healthy->GetString("GameData"), "saved");
    // The folder setting is global, so it goes back to what it was before this test's folder is
    // deleted.
    engine::Content::SetUserDataDir(previousDir);
}

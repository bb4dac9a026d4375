// Saves against the real preferences store while another program holds its write lock.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "engine/core/Log.h"
#include "game/profile/ProfileJson.h"
#include "tests/engine/platform/SqliteTestStore.h"
#include "tests/game/profile/ProfileFixture.h"

namespace {
using Notice = UserDataManager::ProfileNotice;

class ProfileStoreTest : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("arena-profile-store-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        Reopen();
    }
    void TearDown() override {
        ProfileTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The store of a new start of the game.
    void Reopen() {
        engine::Prefs::Use(nullptr);
        prefs = nullptr;
        std::string error;
        auto store = engine::SqlitePrefs::Open(file(), error);
        ASSERT_TRUE(store) << error;
        sqlite = store.get();
        engine::Prefs::Use(std::move(store));
    }
    std::filesystem::path file() const { return dir / "prefs.sqlite"; }
    int StoredGold() {
        auto plain = AES256Cipher::AES_decrypt(sqlite->GetString("GameData"), kProfileKey);
        auto record = plain ? ProfileJson::ReadUserData(*plain) : std::nullopt;
        if (!record || record->goldList.empty()) return -1;
        return record->goldList[0].value + record->goldList[0].randValue;
    }
    static void Seconds(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine::World::Get().Step(1.0f / 60);
    }

    std::filesystem::path dir;
    engine::SqlitePrefs* sqlite = nullptr;
};
}  // namespace

TEST_F(ProfileStoreTest, ASaveThatFindsTheStoreLockedIsKeptAndWrittenOnALaterFrame) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    int notices = 0;
    m->onProfileNotice = [&] { ++notices; };
    m->Load();
    m->AddGold(100);
    ASSERT_EQ(StoredGold(), 100);

    SqliteTestStore other(file());
    other.HoldWriteLock();
    engine::LogCapture log;
    m->AddGold(50);
    m->AddGold(25);
    EXPECT_EQ(m->GetGold(), 175);
    EXPECT_TRUE(m->HasUnsavedChanges());
    EXPECT_EQ(StoredGold(), 100);
    EXPECT_TRUE(log.Contains("the profile could not be saved yet (database is locked)"));
    EXPECT_EQ(log.Lines().size(), 1u);  // one line, not one per try

    // The player hears of it once, when it has gone on for a while.
    Seconds(ProfileWriter::kStuckSeconds - 1);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
    Seconds(2);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::NotSaved);
    Seconds(ProfileWriter::kStuckSeconds + 1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
    EXPECT_EQ(StoredGold(), 100);

    // The lock goes: the newest profile is written within a few frames.
    other.Release();
    Seconds(0.5);
    EXPECT_FALSE(m->HasUnsavedChanges());
    EXPECT_EQ(StoredGold(), 175);
    EXPECT_TRUE(log.Contains("the profile is saved again"));
    Reopen();
    EXPECT_EQ(StoredGold(), 175);
}

TEST_F(ProfileStoreTest, WhatStillWaitsIsSavedWhenTheGameQuits) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    SqliteTestStore other(file());
    other.HoldWriteLock();
    m->AddGold(40);
    m->SetSoundState(1);
    ASSERT_TRUE(m->HasUnsavedChanges());
    // The other program lets go while the game is closing: the last try waits for it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.Release();
    });
    engine::Application::Quit();
    release.join();
    EXPECT_FALSE(m->HasUnsavedChanges());
    EXPECT_EQ(StoredGold(), 40);
    auto etc = ProfileJson::ReadUserEtcInfo(sqlite->GetString("EtcUserInfo"));
    ASSERT_TRUE(etc);
    EXPECT_EQ(etc->soundState, 1);
}

TEST_F(ProfileStoreTest, AnUnreadableStorePageKeepsTheStoreAsideAndTellsThePlayer) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    m->AddGold(300);
    engine::Prefs::Use(nullptr);
    SqliteTestStore::DamageTablePage(file());
    std::string before;
    {
        std::ifstream in(file(), std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    for (int start = 0; start < 2; ++start) {
        Reopen();
        m = Restart();
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(
            log.Contains("the saved profile could not be read (database disk image is malformed); it is "
                         "kept in prefs.sqlite.damaged, a copy of the preferences store, and a new "
                         "profile is started"));
        EXPECT_EQ(m->DamagedProfileKey(), "prefs.sqlite.damaged");
        EXPECT_EQ(m->TakeProfileNotice(), Notice::Damaged);
        EXPECT_EQ(m->GetGold(), 0);
    }
    // The copy holds the damaged pages as they were (past the file header), for a repair tool; a
    // second start with the same damage made no second copy.
    std::ifstream in(dir / "prefs.sqlite.damaged", std::ios::binary);
    std::string kept(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(kept.size(), before.size());
    EXPECT_EQ(kept.substr(100), before.substr(100));
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite.damaged.2"));
}

/*
 * Checks how the profile is created, stored, read back and rescued when its stored text cannot be
 * used. Many tests put text or a fault into the store, call Load, and then look at the manager,
 * the log and the stored keys. The rule behind most of them is that stored text is never lost: it
 * is kept under a backup key, copied with the whole store, or left alone with saving switched off.
 * The profile is encrypted with the profile key, exports with the export key, and the settings are
 * plain JSON. Restart stands for a new process and drops the manager, so whatever is compared
 * later is copied first.
 */
#include <unistd.h>

#include <filesystem>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/profile/ProfileJson.h"
#include "tests/game/profile/ProfileFixture.h"

using Notice = UserDataManager::ProfileNotice;

TEST_F(ProfileTest, FirstStartCreatesAndSavesANewProfile) {
    int newDays = 0;
    UserDataManager* m = UserDataManager::GetOrCreate();
    // Set before Load, because on a first start it is Load that reports the new day.
    m->onDayNewLogin = [&] { ++newDays; };
    m->Load();
    ASSERT_TRUE(m->KeysReady());
    EXPECT_EQ(m->GetGold(), 0);
    EXPECT_EQ(m->GetKey(), 0);
    const UserDataInt& gold = m->userData.goldList.at(0);
    EXPECT_TRUE(gold.randValue >= 100 && gold.randValue <= 9999);
    // The amount is value plus randValue, so a new cell holds 0: a mask of 1234 goes with a value
    // of -1234.
    EXPECT_EQ(gold.value, -gold.randValue);
    EXPECT_GE(m->userData.keyList.at(0).randValue, 100);

    // The stored text is the JSON of the record, in field order, without white space.
    std::string expected =
        "{\"UserKey\":\"\",\"nickName\":\"Player\",\"grade\":1,\"exp\":0,"
        "\"goldList\":[{\"value\":" +
        std::to_string(gold.value) + ",\"randValue\":" + std::to_string(gold.randValue) +
        "}],\"keyList\":[{\"value\":" + std::to_string(m->userData.keyList[0].value) +
        ",\"randValue\":" + std::to_string(m->userData.keyList[0].randValue) +
        "}],\"currentSelectCharacterNo\":0,\"characterList\":[],\"shopCardList\":[],\"shopChestRefreshTime\":"
        "0,"
        "\"shopCardRefreshTime\":0,\"openFreeChestState\":0,\"characterShowAdsList\":[],\"currentStageNo\":1,"
        "\"currentStageStep\":0,\"chestOpenStep\":1,\"chestOpenRemainTime\":" +
        std::to_string(Now() - 864000) + ",\"useGoldCoupon\":0}";
    // The whole text is compared, so renaming or reordering a member breaks this test as it would
    // break the stored format.
    EXPECT_EQ(StoredJson(), expected);
    EXPECT_EQ(prefs->GetString("EtcUserInfo"),
              "{\"soundState\":0,\"notificationState\":0,\"languageType\":" +
                  std::to_string(m->userEtcInfo.languageType) +
                  ",\"reviewState\":0,\"battleCount\":0,\"changeNickNameCount\":0,\"enemyIndex\":0,"
                  "\"lastLoginDay\":" +
                  std::to_string(Today()) + ",\"loginDay\":1,\"touchControl\":0}");
    EXPECT_EQ(newDays, 1);
    // Another start the same day changes nothing and reads back member for member.
    UserData first = m->userData;
    // Copies, since the manager that owns the originals is gone after Restart.
    UserEtcInfo firstEtc = m->userEtcInfo;
    UserDataManager* again = Restart();
    int newDaysAgain = 0;
    again->onDayNewLogin = [&] { ++newDaysAgain; };
    again->Load();
    // The tables are empty and the day is the same, so Init has no fighter to grant and no login
    // day to add.
    again->Init();
    EXPECT_EQ(again->userData, first);
    EXPECT_EQ(again->userEtcInfo, firstEtc);
    EXPECT_EQ(newDaysAgain, 0);
}

TEST_F(ProfileTest, SavedProfileRoundTripsMemberForMember) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    m->userData.UserKey = "ABCDEFGHIJKR";
    // Hangul, quotes and a backslash test both UTF-8 and the JSON escapes.
    m->userData.nickName = "한글 \"nick\"\\";
    m->userData.characterList = {{3, 2, 7}, {1, 1, 0}};
    m->userData.shopCardList = {{101, 1}};
    m->userData.characterShowAdsList = {{4, 2}};
    m->userData.exp = 1234;
    // Fields set directly are not saved until Save is called.
    m->Save();
    UserData saved = m->userData;
    UserDataManager* again = Restart();
    again->Load();
    EXPECT_EQ(again->userData, saved);
    EXPECT_EQ(again->GetCountryCode(), "KR");
}

TEST_F(ProfileTest, ZeroChestStepAndStageReadBackAsOne) {
    UserData old;
    old.chestOpenStep = 0;
    old.currentStageNo = 0;
    // Placed in the store before the first Load, so that reading meets the zeros as it would in an
    // old profile.
    prefs->SetString("GameData", AES256Cipher::AES_encrypt(ProfileJson::Write(old), kProfileKey));
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    EXPECT_EQ(m->GetChestStep(), 1);
    EXPECT_EQ(m->GetCurrentStageNo(), 1);
}

TEST_F(ProfileTest, MembersMissingFromOldTextTakeNewRecordDefaults) {
    // Members are judged one by one: a missing or mistyped one takes its default, and the rest of
    // the record is still used.
    prefs->SetString("GameData", AES256Cipher::AES_encrypt(
                                     "{\"nickName\":\"Old\",\"exp\":50,\"grade\":\"two\"}", kProfileKey));
    prefs->SetString("EtcUserInfo", "{\"soundState\":1}");
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    EXPECT_EQ(m->GetNickName(), "Old");
    EXPECT_EQ(m->GetExp(), 50);
    EXPECT_EQ(m->GetGrade(), 1);  // wrong type: default
    EXPECT_EQ(m->GetChestStep(), 1);
    EXPECT_EQ(m->GetCurrentStageNo(), 1);
    // A missing list stays empty and is not given a cell by reading; the amount then counts as 0.
    EXPECT_TRUE(m->userData.goldList.empty());
    EXPECT_EQ(m->GetGold(), 0);
    EXPECT_EQ(m->GetSoundState(), 1);
    // The member is missing from otherwise readable settings, so it is 0, whereas newly made
    // settings start at 1.
    EXPECT_EQ(m->GetLoginDay(), 0);
    // A currency cell missing from old text is made when the amount first changes.
    EXPECT_EQ(m->AddGold(30), 30);
    // The new cell has a mask too, so value holds 30 less that mask and not the amount itself.
    EXPECT_NE(m->userData.goldList.at(0).value, 30);
}

TEST_F(ProfileTest, DamagedProfileIsKeptAsideAndReportedOnce) {
    int reports = 0;
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->onProfileNotice = [&] { ++reports; };
    // Three ways to be unusable: text that is not base64, text under another key, and text that
    // decrypts to an array.
    const std::string damaged[] = {
        "not base64 at all",
        AES256Cipher::AES_encrypt("{\"nickName\":\"Other key\"}", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ"),
        AES256Cipher::AES_encrypt("[1,2,3]", kProfileKey),  // decrypts, but is not a record
    };
    prefs->SetString("GameData", damaged[0]);
    {
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(log.Contains("kept as GameData.damaged"));
    }
    EXPECT_EQ(prefs->GetString("GameData.damaged"), damaged[0]);
    EXPECT_EQ(m->DamagedProfileKey(), "GameData.damaged");
    // Load calls back once, and the notice then waits until it is taken; taking it clears it, so
    // the second take gives None.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::Damaged);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
    EXPECT_EQ(m->GetNickName(), "Player");
    EXPECT_NE(StoredJson(), "<undecodable>");  // a new profile is saved

    // Later damage never replaces an earlier backup.
    for (int i = 1; i < 3; ++i) {
        prefs->SetString("GameData", damaged[i]);
        UserDataManager* again = Restart();
        again->Load();
        // The first backup has no number, so the next ones end in 2 and 3.
        EXPECT_EQ(again->DamagedProfileKey(), "GameData.damaged." + std::to_string(i + 1));
        EXPECT_EQ(prefs->GetString(again->DamagedProfileKey()), damaged[i]);
    }
    EXPECT_EQ(prefs->GetString("GameData.damaged"), damaged[0]);

    // Damaged settings text is kept as well and the settings start again.
    prefs->SetString("EtcUserInfo", "{broken");
    UserDataManager* third = Restart();
    third->Load();
    EXPECT_EQ(prefs->GetString("EtcUserInfo.damaged"), "{broken");
    // The settings were made anew, and a new set starts at login day 1.
    EXPECT_EQ(third->GetLoginDay(), 1);
    // Damaged settings are kept without telling the player; a notice is for the profile.
    EXPECT_EQ(third->TakeProfileNotice(), Notice::None);
}

TEST_F(ProfileTest, AStartWithAWrongKeyLosesNothingOnceTheRightKeyIsBack) {
    const std::string keyA = kProfileKey, keyB = "AnotherProfileKey_0123456789abcd";
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    m->SetNickName("Keeper");
    m->AddGold(250);
    // The record and its stored text are both kept: one to check what is restored, the other to
    // check that the backup is unchanged.
    UserData profileA = m->userData;
    std::string textA = prefs->GetString("GameData");

    // The wrong key: the profile is kept aside and a new one starts.
    UseKeys(keyB, kExportKey);
    m = Restart();
    m->Load();
    EXPECT_EQ(m->GetNickName(), "Player");
    EXPECT_EQ(m->DamagedProfileKey(), "GameData.damaged");
    EXPECT_EQ(m->RestoredProfileKey(), "");
    EXPECT_EQ(m->TakeProfileNotice(), Notice::Damaged);
    // Gives the second profile a name of its own, so that it can be told from a newly made one
    // when it returns.
    m->SetNickName("Stranger");
    UserData profileB = m->userData;
    std::string textB = prefs->GetString("GameData");

    // The right key again: the profile of that key is back, the other one is kept aside.
    UseKeys(keyA, kExportKey);
    m = Restart();
    {
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(
            log.Contains("the saved profile could not be decoded; it is kept as GameData.damaged.2 and the "
                         "profile kept as GameData.damaged is restored"));
    }
    EXPECT_EQ(m->userData, profileA);
    EXPECT_EQ(m->GetGold(), 250);
    // Two keys are reported: the backup that was brought back, and the one that now holds the text
    // set aside.
    EXPECT_EQ(m->RestoredProfileKey(), "GameData.damaged");
    EXPECT_EQ(m->DamagedProfileKey(), "GameData.damaged.2");
    EXPECT_EQ(m->TakeProfileNotice(), Notice::Restored);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
    // The restored profile is also the current one in the store again, not just in memory.
    EXPECT_EQ(StoredJson(), ProfileJson::Write(profileA));
    EXPECT_EQ(prefs->GetString("GameData.damaged"), textA);  // a restored backup stays as well
    EXPECT_EQ(prefs->GetString("GameData.damaged.2"), textB);

    // And back: the newest backup that decodes is the one restored; a backup that already holds
    // the text set aside is not made twice.
    UseKeys(keyB, kExportKey);
    m = Restart();
    m->Load();
    EXPECT_EQ(m->userData, profileB);
    // The roles swap: the second key opens GameData.damaged.2, while the text set aside is already
    // in GameData.damaged, so no third backup is made.
    EXPECT_EQ(m->RestoredProfileKey(), "GameData.damaged.2");
    EXPECT_EQ(m->DamagedProfileKey(), "GameData.damaged");
    EXPECT_FALSE(prefs->HasKey("GameData.damaged.3"));
}

TEST_F(ProfileTest, AStoredProfileOfTheWrongTypeOrOnAnUnreadablePageIsKeptAsideAndReported) {
    // A number where the profile text belongs.
    prefs->SetInt("GameData", 42);
    UserDataManager* m = UserDataManager::GetOrCreate();
    {
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(log.Contains(
            "the saved profile holds the number 42 instead of text; it is kept as GameData.damaged and a new "
            "profile is started"));
    }
    // The value keeps its type: the backup holds the number 42, not the text of it.
    EXPECT_EQ(prefs->Get("GameData.damaged"), engine::IPrefs::Value(42));
    EXPECT_EQ(m->TakeProfileNotice(), Notice::Damaged);
    ASSERT_NE(StoredJson(), "<undecodable>");
    // Taken while the store is still readable, to compare with the copy made later.
    std::string newProfile = prefs->GetString("GameData");

    // A read of the stored profile that fails: the store is copied aside before anything is
    // written over it.
    prefs->unreadable = {"GameData"};
    m = Restart();
    {
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(
            log.Contains("the saved profile could not be read (database disk image is malformed); it is "
                         "kept in copy 1 in memory, a copy of the preferences store, and a new profile is "
                         "started"));
    }
    // When the read itself fails there is no value to put under a backup key, so this names the
    // copy of the whole store instead.
    EXPECT_EQ(m->DamagedProfileKey(), "copy 1 in memory");
    EXPECT_EQ(m->TakeProfileNotice(), Notice::Damaged);
    ASSERT_EQ(prefs->copies.size(), 1u);
    // The copy holds the earlier profile, which proves that it was made before the new one was
    // saved.
    EXPECT_EQ(prefs->copies[0].at("GameData"), engine::IPrefs::Value(newProfile));

    // Settings of the wrong type are kept aside too, and start again from the defaults.
    prefs->unreadable.clear();
    // The profile can be read again at this point, so the settings are the one thing wrong and no
    // notice is due.
    prefs->SetInt("EtcUserInfo", 7);
    m = Restart();
    m->Load();
    EXPECT_EQ(prefs->Get("EtcUserInfo.damaged"), engine::IPrefs::Value(7));
    EXPECT_EQ(m->GetLoginDay(), 1);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
}

TEST_F(ProfileTest, AStoredProfileThatCannotBeReadNowIsNeverWrittenOver) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    m->AddGold(500);
    UserData saved = m->userData;
    std::string text = prefs->GetString("GameData");

    // Another program holds the store for longer than a read waits: this run plays on a profile
    // of its own, and saves nothing over the one it could not read.
    prefs->busyReads = true;
    m = Restart();
    {
        engine::LogCapture log;
        m->Load();
        EXPECT_TRUE(
            log.Contains("the saved profile could not be read (database is locked); it is left as it is"));
    }
    // A locked store is no damage, so the player hears that nothing is saved, and no backup is
    // made.
    EXPECT_EQ(m->TakeProfileNotice(), Notice::NotSaved);
    m->AddGold(3);
    m->SetSoundState(1);
    // Lifted so that the test can look into the store itself.
    prefs->busyReads = false;
    EXPECT_EQ(prefs->GetString("GameData"), text);
    EXPECT_FALSE(prefs->HasKey("GameData.damaged"));
    // The changes of this run are not queued: a waiting save could land once the lock is gone and
    // replace the profile that was never read.
    EXPECT_FALSE(m->HasUnsavedChanges());

    m = Restart();
    m->Load();
    EXPECT_EQ(m->userData, saved);
    // The sound setting changed during the locked run was not saved either.
    EXPECT_EQ(m->GetSoundState(), 0);
    EXPECT_EQ(m->TakeProfileNotice(), Notice::None);
}

TEST_F(ProfileTest, ABackupThatFindsTheStoreLockedLandsBeforeTheNewProfile) {
    std::string damaged =
        AES256Cipher::AES_encrypt("{\"nickName\":\"Other key\"}", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
    prefs->SetString("GameData", damaged);
    // Reads still work, so the damage is found, but neither the backup nor the new profile can be
    // written.
    prefs->busyWrites = true;
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    // The backup's name is settled at once, although its text has yet to reach the store.
    EXPECT_EQ(m->DamagedProfileKey(), "GameData.damaged");
    EXPECT_TRUE(m->HasUnsavedChanges());
    // The damaged text must stay here until its backup is written, since this is the only copy.
    EXPECT_EQ(prefs->GetString("GameData"), damaged);
    EXPECT_FALSE(prefs->HasKey("GameData.damaged"));
    // Tries on later frames hold up no frame for long.
    for (int i = 0; i < 60; ++i) engine::World::Get().Step(1.0f / 60);
    EXPECT_TRUE(m->HasUnsavedChanges());
    // The division is in whole numbers, so a try has to wait less than 16 ms, within one frame at
    // 60 per second.
    EXPECT_LT(prefs->lastWaitMs, 1000 / 60);
    EXPECT_EQ(prefs->GetString("GameData"), damaged);
    prefs->busyWrites = false;
    // One step of a full second is enough for both waiting writes, the backup and the new profile.
    engine::World::Get().Step(1.0f);
    EXPECT_FALSE(m->HasUnsavedChanges());
    EXPECT_EQ(prefs->GetString("GameData.damaged"), damaged);
    EXPECT_EQ(StoredJson(), ProfileJson::Write(m->userData));
}

TEST_F(ProfileTest, UnusableKeysStopLoadingAndWriteNothing) {
    // Too short, one character too long, and 30 characters plus one of two bytes. The last has the
    // right byte length, so counting bytes alone would let it pass.
    const std::pair<std::string, std::string> cases[] = {
        {"short", kExportKey},
        {std::string(33, 'k'), kExportKey},
        {kProfileKey, std::string(30, 'k') + "\xC3\xA9"},  // 32 bytes, not ASCII
    };
    for (auto& [profileKey, exportKey] : cases) {
        prefs->SetString("GameData", "kept as it is");
        UseKeys(profileKey, exportKey);
        UserDataManager* m = Restart();
        // Counted after the test's own write above, so that any further write comes from the
        // manager.
        int writes = prefs->writeCount;
        engine::LogCapture log;
        m->Load();
        m->Init();
        // Even a change that would normally save must write nothing while the keys are unusable.
        m->AddGold(5);
        EXPECT_FALSE(m->KeysReady());
        EXPECT_NE(m->KeysError().find("32 ASCII characters"), std::string::npos) << m->KeysError();
        EXPECT_TRUE(log.Contains("ARENA_"));
        EXPECT_EQ(prefs->writeCount, writes);
        EXPECT_EQ(prefs->GetString("GameData"), "kept as it is");
    }
    // Settings without any key: a missing one gets its own message, apart from that for a key of
    // the wrong form.
    engine::Settings::Use(std::make_unique<engine::MemorySettings>());
    std::string error;
    EXPECT_FALSE(ProfileKeys::Current(error));
    EXPECT_NE(error.find("profileKey"), std::string::npos);
    EXPECT_NE(error.find("is not set"), std::string::npos);
}

TEST_F(ProfileTest, ExportedTextUsesTheExportKeyOnly) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    // Not saved, so finding this name again after the import shows that the export is made from
    // memory and not from the store.
    m->userData.nickName = "Exported";
    std::string exported = m->GetUserInfoSaveData();
    EXPECT_TRUE(AES256Cipher::AES_decrypt(exported, kExportKey));
    EXPECT_FALSE(AES256Cipher::AES_decrypt(exported, kProfileKey));
    EXPECT_FALSE(AES256Cipher::AES_decrypt(prefs->GetString("GameData"), kExportKey));

    m->userData.nickName = "Changed";
    // An import takes text under the export key alone; refused text leaves the profile in memory
    // as it was.
    EXPECT_FALSE(m->SetUserInfoSaveData(prefs->GetString("GameData")));  // profile-key text
    EXPECT_EQ(m->GetNickName(), "Changed");
    EXPECT_TRUE(m->SetUserInfoSaveData(exported));
    EXPECT_EQ(m->GetNickName(), "Exported");
    // An accepted import is saved at once, under the profile key.
    EXPECT_NE(StoredJson().find("\"nickName\":\"Exported\""), std::string::npos);
}

TEST_F(ProfileTest, IdentityStrings) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    // Without a user key the full key is just its last part; once a key is set, it stands in front
    // of that same part.
    EXPECT_EQ(m->GetFullUserKey(), "UGxheWVy");
    m->SetUserKey("ABCDEFGHIJUS");
    EXPECT_EQ(m->GetCountryCode(), "US");
    EXPECT_EQ(m->GetFullUserKey(), "ABCDEFGHIJUSUGxheWVy");
    m->SetUserKey("ABCDEFGHIJKLM");
    // One character more than the 12 of the key above, and the last two letters no longer count as
    // a country; a key that is too short gives none either.
    EXPECT_EQ(m->GetCountryCode(), "");
    m->SetUserKey("SHORT");
    EXPECT_EQ(m->GetCountryCode(), "");
    m->SetNickName("한");
    EXPECT_EQ(Restart()->GetNickName(), "Player");  // not loaded yet
    UserDataManager::GetOrCreate()->Load();
    // The name set before Restart was saved by SetNickName itself.
    EXPECT_EQ(UserDataManager::instance()->GetNickName(), "한");

    // The digits are the 34 characters listed below, A for 0 up to 9 for 33, highest place first.
    // 34 is BA, and 1155 = 33 * 34 + 33 is 99. Short codes are filled with 0 on the left, which is
    // not one of the digits; 14 is P because the letter O is left out, and 34 * 34 needs three
    // places, so it outgrows its width of 2.
    const std::tuple<long long, int, const char*> codes[] = {
        {0, 2, "0A"}, {34, 2, "BA"}, {1155, 2, "99"}, {33, 1, "9"}, {34 * 34, 2, "BAA"}, {14, 3, "00P"}};
    for (auto& [sn, fill, code] : codes)
        EXPECT_EQ(UserDataManager::GenAlphabetNumericCode(sn, fill), code) << sn;

    engine::WallClock::SetLocal(*engine::WallClock::Parse("2019-01-01T00:00:34"), 0);
    std::string key = UserDataManager::GenRandomUserKey();
    ASSERT_EQ(key.size(), 10u);
    // The clock stands 34 seconds into 2019, and 34 gives the BA filled to six places; the 0A
    // after it is the code of 0.
    EXPECT_EQ(key.substr(0, 8), "0000BA0A");
    // The last two characters differ from run to run, so only their alphabet is checked.
    for (char c : key.substr(8))
        EXPECT_NE(std::string("ABCDEFGHIJKLMNPQRSTUVWXYZ123456789").find(c), std::string::npos);
}

TEST_F(ProfileTest, FirstStartOnTheRealStoreInTheUserDataFolder) {
    // The process number keeps runs at the same time apart, and the folder is cleared first in
    // case an earlier run left one behind.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("arena-profile-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    // Set before the store is first used, because the default store opens its file in this folder.
    engine::Content::SetUserDataDir(dir);
    engine::Prefs::Use(nullptr);  // the default store: prefs.sqlite in the user data folder
    UserDataManager::GetOrCreate()->Load();
    UserData first = UserDataManager::instance()->userData;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.sqlite"));

    engine::Prefs::Use(nullptr);  // a new process opens the file again
    UserDataManager* again = Restart();
    again->Load();
    EXPECT_EQ(again->userData, first);
    // Read through engine::Prefs, because the fixture's prefs and StoredJson belong to the
    // in-memory store that was replaced above.
    auto json = AES256Cipher::AES_decrypt(engine::Prefs::Store().GetString("GameData"), kProfileKey);
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, ProfileJson::Write(first));
    // The store is let go before its folder is deleted, and the folder setting is put back so that
    // later tests do not use it.
    engine::Prefs::Use(nullptr);
    engine::Content::SetUserDataDir("");
    std::filesystem::remove_all(dir);
}

/*
 * Checks that a profile moves between machines through a file written under the export key, and
 * that a failed transfer leaves everything as it was. A second machine is played by installing
 * another in-memory store and restarting, while the temporary folder stays and carries the file
 * across. Profiles are compared as JSON text, which outlives the manager that Restart drops.
 */
#include "game/profile/ProfileTransfer.h"

#include <filesystem>
#include <fstream>

#include "game/profile/ProfileJson.h"
#include "tests/game/profile/ProfileFixture.h"
#include "tests/support/TempContent.h"

namespace {
class ProfileTransferTest : public ProfileTest {
protected:
    std::filesystem::path File(const std::string& name) { return folder.dir / name; }
    // Binary mode keeps line ends as given, and the stream closes at the end of the statement, so
    // the file is complete before it is read.
    void WriteFile(const std::string& name, const std::string& text) {
        std::ofstream(File(name), std::ios::binary) << text;
    }
    // A store of another machine, with a profile of its own already saved there.
    UserDataManager* OtherMachine() {
        auto store = std::make_unique<engine::MemoryPrefs>();
        // prefs must follow the new store, or StoredJson would go on reading the first machine's.
        prefs = store.get();
        engine::Prefs::Use(std::move(store));
        UserDataManager* m = Restart();
        m->Load();
        // Setting the name also saves, so this machine has a stored profile that an import must
        // replace.
        m->SetNickName("Other");
        return m;
    }
    TempContent folder;
};
}  // namespace

TEST_F(ProfileTransferTest, ExportOnOneMachineImportsAsTheSameProfileOnAnother) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    m->SetUserKey("ABCDEFGHIJKR");
    m->SetNickName("대시Fan");
    m->AddGold(1234);
    m->AddKey(5);
    m->userData.characterList.push_back({3, 4, 7});
    m->userData.currentStageNo = 3;
    m->userData.currentStageStep = 2;
    // The fields set directly above reach the store only through this call.
    m->Save();
    const std::string original = ProfileJson::Write(m->userData);

    ASSERT_TRUE(ProfileTransfer::ExportToFile(*m, File("moved.txt")).ok);
    // The export is written under this temporary name first; a successful one leaves no trace of
    // it.
    EXPECT_FALSE(std::filesystem::exists(File("moved.txt.part")));

    UserDataManager* other = OtherMachine();
    ProfileTransfer::Outcome done = ProfileTransfer::ImportFromFile(*other, File("moved.txt"));
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(ProfileJson::Write(other->userData), original);
    EXPECT_EQ(other->GetGold(), 1234);
    // The country is read from the end of the imported user key, so the identity moves with the
    // profile.
    EXPECT_EQ(other->GetCountryCode(), "KR");
    // Saved at once: the next start on that machine reads the imported profile.
    EXPECT_EQ(StoredJson(), original);
    UserDataManager* next = Restart();
    next->Load();
    EXPECT_EQ(ProfileJson::Write(next->userData), original);
}

TEST_F(ProfileTransferTest, AnImportThatCannotBeDecodedChangesNothing) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    // Read now, because OtherMachine replaces the store that holds it.
    const std::string profileKeyText = prefs->GetString("GameData");
    UserDataManager* other = OtherMachine();
    const std::string stored = prefs->GetString("GameData");
    const std::string before = ProfileJson::Write(other->userData);
    std::filesystem::create_directory(File("folder.txt"));

    const std::pair<std::string, std::string> cases[] = {
        {"missing.txt", "no file"},
        {"folder.txt", "is not a file"},
        {"empty.txt", "is empty"},
        {"large.txt", "larger than 1 MiB"},
        {"garbage.txt", "does not decrypt with the configured export key"},
        {"profilekey.txt", "does not decrypt with the configured export key"},
        {"notjson.txt", "decrypts but holds no profile record"},
    };
    WriteFile("empty.txt", " \r\n");
    // One byte over the limit, to test its edge.
    WriteFile("large.txt", std::string(ProfileTransfer::kMaxFileBytes + 1, 'A'));
    WriteFile("garbage.txt", "not a profile at all\n");
    WriteFile("profilekey.txt", profileKeyText);
    // The key is right but the content is an array, so this case gets past decryption and fails at
    // reading the record.
    WriteFile("notjson.txt", AES256Cipher::AES_encrypt("[1,2,3]", kExportKey));
    for (const auto& [name, why] : cases) {
        SCOPED_TRACE(name);
        ProfileTransfer::Outcome done = ProfileTransfer::ImportFromFile(*other, File(name));
        EXPECT_FALSE(done.ok);
        EXPECT_NE(done.message.find(why), std::string::npos) << done.message;
        // The message has to fit on one line.
        EXPECT_EQ(done.message.find('\n'), std::string::npos);
        EXPECT_EQ(ProfileJson::Write(other->userData), before);
        EXPECT_EQ(prefs->GetString("GameData"), stored);
    }
}

TEST_F(ProfileTransferTest, AnExportThatCannotBeWrittenSaysSoAndKeepsTheEarlierFile) {
    UserDataManager* m = UserDataManager::GetOrCreate();
    m->Load();
    ASSERT_TRUE(ProfileTransfer::ExportToFile(*m, File("kept.txt")).ok);
    std::string earlier = *engine::ReadFile(File("kept.txt"));
    std::filesystem::create_directory(File("kept.txt.part"));  // the temporary cannot be made
    m->SetNickName("Later");
    // The temporary comes before the target is touched, so failing there leaves the earlier export
    // whole.
    ProfileTransfer::Outcome done = ProfileTransfer::ExportToFile(*m, File("kept.txt"));
    EXPECT_FALSE(done.ok);
    EXPECT_NE(done.message.find("cannot write"), std::string::npos);
    EXPECT_EQ(*engine::ReadFile(File("kept.txt")), earlier);
    EXPECT_EQ(ProfileTransfer::DefaultFile().filename(), "profile-export.txt");
}

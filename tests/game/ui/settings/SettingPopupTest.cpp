/*
 * Presses the settings popup's buttons by calling their handlers and checks that each press
 * reaches the label, the stored profile and, for sound and controls, the engine or play state
 * behind them. The fixture prepares what the popup works on before creating it: a temporary user
 * data directory, in-memory preferences and settings, a loaded profile set to English, a few
 * catalogue words and a PlayController. Addresses to open are collected in a vector instead.
 * Process-wide hooks set on the way in are put back by TearDown, so tests can run in any order.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Content.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Canvas.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/profile/ProfileTransfer.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIPopup_Setting.h"
#include "tests/support/FreshGame.h"

namespace fs = std::filesystem;

namespace {
class SettingPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's directory.
        // Tests in one process share the path, so it is emptied before use.
        dir = fs::temp_directory_path() / ("arena-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Content::SetUserDataDir(dir);
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        settings->values["storeUrl"] = "https://store.example";
        settings->values["appPackageId"] = "com.example.arena";
        // The move leaves the local pointer empty, so the values have to be filled in before this
        // call.
        engine::Settings::Use(std::move(settings));
        profile = UserDataManager::GetOrCreate();
        profile->Load();
        profile->SetLanguageState(LanguageType::ENG);
        // The trailing space belongs to the word: the popup appends the state directly, so "Sound:
        // " and "ON" read "Sound: ON".
        AddWord(402, "사운드: ", "Sound: ");
        AddWord(404, "언어: 한국어", "Language: English");
        AddWord(441, "조작: ", "Controls: ");
        AddWord(442, "스틱", "Sticks");
        AddWord(443, "터치", "Touch");
        controls = engine::Node::Create("PlayController")->AddComponent<PlayController>();
        engine::Node* canvas = engine::Node::Create("Canvas");
        canvas->AddComponent<engine::ui::Canvas>();
        engine::Node* node = engine::Instantiate("Popup_Setting", canvas);
        // A fatal failure here makes gtest skip the test body, which would use the popup pointer,
        // while TearDown still runs.
        ASSERT_NE(node, nullptr);
        node->SetActive(true);
        popup = node->GetComponent<UIPopup_Setting>();
        engine::Application::openUrl = [this](const std::string& url) { opened.push_back(url); };
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
        engine::Application::openUrl = nullptr;
        engine::AudioListener::SetPause(false);
        FreshGame::Reset();
        fs::remove_all(dir);
    }
    static void AddWord(int code, const std::string& kor, const std::string& eng) {
        LanguageData data;
        data.Data[static_cast<int>(LanguageType::KOR)] = {kor, 28};
        data.Data[static_cast<int>(LanguageType::ENG)] = {eng, 28};
        TableManager::GetOrCreate()->LanguageList.TryAdd(code, std::make_shared<const LanguageData>(data));
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown.
    FreshGame fresh;
    fs::path dir;
    UserDataManager* profile = nullptr;
    PlayController* controls = nullptr;
    UIPopup_Setting* popup = nullptr;
    std::vector<std::string> opened;
};
}  // namespace

// The stored states are inverted flags: 0 is on and 1 is off, so the first press on a fresh
// profile stores 1. A missing word replaces only the label's wording; the state is still appended
// after it.
TEST_F(SettingPopupTest, SoundPausesAudioExactlyWhileOffAndAMissingWordReadsNoData) {
    popup->Open();
    EXPECT_EQ(popup->Sound->text, "Sound: ON");
    EXPECT_EQ(popup->Notification->text, "no dataON");  // word 403 is not in this catalogue
    popup->OnSound();
    EXPECT_EQ(popup->Sound->text, "Sound: OFF");
    EXPECT_EQ(profile->GetSoundState(), 1);
    EXPECT_TRUE(engine::AudioListener::pause());
    popup->OnSound();
    EXPECT_EQ(popup->Sound->text, "Sound: ON");
    EXPECT_EQ(profile->GetSoundState(), 0);
    EXPECT_FALSE(engine::AudioListener::pause());
    popup->OnNotification();
    EXPECT_EQ(profile->GetNotificationState(), 1);
    EXPECT_EQ(popup->Notification->text, "no dataOFF");
}

// Word 404 is the complete label, with nothing appended. The sound label is checked too, because
// one language press has to rewrite the other labels as well.
TEST_F(SettingPopupTest, LanguageAlternatesAndRewritesTheLabels) {
    popup->Open();
    popup->OnLanguage();
    EXPECT_EQ(profile->GetLanguageType(), LanguageType::KOR);
    EXPECT_EQ(popup->Language->text, "언어: 한국어");
    EXPECT_EQ(popup->Sound->text, "사운드: ON");
    popup->OnLanguage();
    EXPECT_EQ(profile->GetLanguageType(), LanguageType::ENG);
    EXPECT_EQ(popup->Language->text, "Language: English");
}

TEST_F(SettingPopupTest, TheControlChoiceSwitchesTheControlsAndIsKept) {
    popup->Open();
    EXPECT_EQ(popup->Control->text, "Controls: Sticks");
    popup->OnControl();
    EXPECT_EQ(controls->GetControlMode(), ControlMode::touch);
    EXPECT_EQ(profile->GetTouchControl(), 1);
    // The test never saves, so finding the value in the preference text shows that the press
    // itself wrote it.
    EXPECT_NE(engine::Prefs::Store().GetString("EtcUserInfo").find("\"touchControl\":1"), std::string::npos);
    EXPECT_EQ(popup->Control->text, "Controls: Touch");
    popup->OnControl();
    EXPECT_EQ(controls->GetControlMode(), ControlMode::pad);
    EXPECT_EQ(popup->Control->text, "Controls: Sticks");
}

TEST_F(SettingPopupTest, ReviewOpensTheStorePageAndSaveWritesTheExportFile) {
    popup->Open();
    EXPECT_FALSE(popup->InAppRestoreButton->activeSelf());
    EXPECT_FALSE(popup->GooglePlayButton->activeSelf());
    popup->OnReview();
    // The address joins storeUrl, a fixed path and appPackageId. Comparing the whole vector also
    // proves that one press opens one page.
    EXPECT_EQ(opened,
              std::vector<std::string>{"https://store.example/store/apps/details?id=com.example.arena"});

    popup->OnSave();
    std::string text, why;
    ASSERT_TRUE(ProfileTransfer::ReadExportFile(ProfileTransfer::DefaultFile(), text, why)) << why;
    // The file must read back as the same text the profile produces now, so nothing may change the
    // profile between the save and this line.
    EXPECT_EQ(text, profile->GetUserInfoSaveData());
}

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/services/Analytics.h"
#include "engine/ui/RectTransform.h"
#include "game/core/TimeManager.h"
#include "game/data/CSVReader.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileJson.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/services/InAppPurchase.h"
#include "game/services/VantorAppLovin.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_LevelUpCharacter.h"
#include "game/ui/UIPopup_Notice.h"
#include "game/ui/UIPopup_Rate.h"

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::Reset();
        engine::Application::ResetForTests();
        engine::AudioListener::SetPause(false);
        for (auto reset :
             {&TimeManager::ResetForTests, &UserDataManager::ResetForTests, &TableManager::ResetForTests,
              &UIManager::ResetForTests, &GameManager::ResetForTests, &UIMessageProcess::ResetForTests,
              &FBInit::ResetForTests, &AdManager::ResetForTests, &InAppPurchase::ResetForTests,
              &VantorAppLovin::ResetForTests, &PlayController::ResetForTests,
              &GamePlayManager::ResetForTests})
            reset();
        engine::Prefs::Use(std::make_unique<engine::MemoryPrefs>());
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
        auto sink = std::make_unique<engine::MemoryAnalyticsSink>();
        analytics = sink.get();
        engine::Analytics::SetSink(std::move(sink));
        // No table files: every table loads empty and the catalogue still reports completion.
        CSVReader::SetTableFolder(std::filesystem::temp_directory_path() / "arena-no-tables");
    }
    void TearDown() override {
        engine::World::Reset();
        engine::AudioListener::SetPause(false);
        engine::Prefs::Use(nullptr);
        engine::Settings::Use(nullptr);
        engine::Analytics::SetSink(std::make_unique<engine::FileAnalyticsSink>());
        engine::WallClock::UseRealClock();
        CSVReader::SetTableFolder({});
        UserDataManager::ResetForTests();
        TableManager::ResetForTests();
        engine::Application::ResetForTests();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    GameManager* Flow() { return engine::Node::Create("GameManager")->AddComponent<GameManager>(); }
    // A UI root whose popup layer has the slots the flow opens.
    UIPopupManager* PopupLayer() {
        engine::Node* root = engine::Node::Create("UI");
        root->AddComponent<engine::ui::RectTransform>();
        auto* ui = root->AddComponent<UIManager>();
        engine::Node* layer = root->CreateChild("Popup");
        auto* popups = layer->AddComponent<UIPopupManager>();
        ui->UI_Popup = popups;
        popups->PopupBG = layer->CreateChild("PopupBG");
        popups->Popup_GetCharacter = layer->CreateChild("Popup_GetCharacter");
        popups->Popup_GetCharacter->AddComponent<UIPopup_GetCharacter>();
        popups->Popup_CharacterLvUpInfo = layer->CreateChild("Popup_CharacterLvUpInfo");
        popups->Popup_CharacterLvUpInfo->AddComponent<UIPopup_LevelUpCharacter>();
        popups->Popup_Rate = layer->CreateChild("Popup_Rate");
        popups->Popup_Rate->AddComponent<UIPopup_Rate>();
        popups->Pop_Notice = layer->CreateChild("Pop_Notice");
        auto* notice = popups->Pop_Notice->AddComponent<UIPopup_Notice>();
        notice->notice = popups->Pop_Notice->CreateChild("Text")->AddComponent<engine::ui::Text>();
        popups->Pop_Notice->SetActive(false);
        popups->Init();
        return popups;
    }
    void AddFighter(int no, ItemPriceType priceType, int price, int unlockLv = 1, int isDefault = 0) {
        TableCharacterInfo info;
        info.No = no;
        info.PriceType = priceType;
        info.Price = price;
        info.UnlockLv = unlockLv;
        info.isDefault = isDefault;
        TableManager::instance()->CharacterList.TryAdd(no, std::make_shared<const TableCharacterInfo>(info));
    }
    engine::MemoryAnalyticsSink* analytics = nullptr;
};

TEST_F(GameManagerTest, StartUpRunsItsStepsInOrderAndEndsInTheLobby) {
    GameManager* flow = Flow();
    std::vector<std::string> steps;
    bool profileLoadedBeforeTables = false, audioPausedBeforeTables = false;
    flow->onStartupStep = [&](const std::string& step) {
        steps.push_back(step);
        if (step == "TableManager.LoadGameTable") {
            profileLoadedBeforeTables = engine::Prefs::Store().HasKey("GameData");
            audioPausedBeforeTables = engine::AudioListener::pause();
        }
    };
    // A returning player with the sound off.
    engine::Prefs::Store().SetString("EtcUserInfo", R"({"soundState": 1})");
    Frames(5);
    EXPECT_TRUE(steps.empty());  // 0.1 s after the first update
    Frames(60);
    const std::vector<std::string> expected = {"TargetFrameRate",
                                               "ScreenNeverSleep",
                                               "TimeManager.GetCurrentTime",
                                               "UserDataManager.Load",
                                               "PlayController.OnSelectPadMode",
                                               "AdManager.Init",
                                               "FireBaseVantor",
                                               "FBInit.InitFB",
                                               "VantorAppLovin.Initialize",
                                               "AudioPause",
                                               "TableManager.LoadGameTable",
                                               "InAppPurchase.Init",
                                               "LocalizeManager.ChangeLanguage",
                                               "UserDataManager.Init",
                                               "UIManager.InitUI",
                                               "BannerManager.Hide",
                                               "SoundManager.PlayBGLobby",
                                               "CheckUnlockCharacter"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(flow->IsLoaded());
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_TRUE(engine::Application::screenNeverSleeps);
    EXPECT_TRUE(profileLoadedBeforeTables);
    EXPECT_TRUE(audioPausedBeforeTables);
    EXPECT_EQ(PlayController::instance()->GetControlMode(), ControlMode::pad);
    EXPECT_TRUE(AdManager::instance()->initialized);
    EXPECT_TRUE(VantorAppLovin::instance()->initialized);
    EXPECT_TRUE(InAppPurchase::instance()->initialized);
    EXPECT_TRUE(FBInit::instance()->IsInitialized());
    EXPECT_EQ(TableManager::instance()->loadCount, 0);
}

TEST_F(GameManagerTest, LoginDayFightersAreGrantedLoggedAndPresentedOneByOne) {
    AddFighter(1, ItemPriceType::gold, 0, 1, 1);
    AddFighter(4, ItemPriceType::dayLogin, 1);
    AddFighter(6, ItemPriceType::dayLogin, 1);
    AddFighter(7, ItemPriceType::dayLogin, 30);  // not yet
    UserDataManager* profile = UserDataManager::instance();
    profile->Load();
    profile->Init();
    FBInit::instance()->InitFB();
    UIPopupManager* popups = PopupLayer();
    std::vector<UIMessageDefine> messages;
    UIMessageProcess::instance()->AddListener([&](const UIMessage& m) { messages.push_back(m.messageID); });
    analytics->events.clear();

    GameManager* flow = Flow();
    flow->CheckUnlockCharacter();
    EXPECT_NE(profile->GetCharacterInfo(4), nullptr);
    EXPECT_NE(profile->GetCharacterInfo(6), nullptr);
    EXPECT_EQ(profile->GetCharacterInfo(7), nullptr);
    ASSERT_EQ(analytics->events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(analytics->events[i].name, "GetCharacter");
        EXPECT_EQ(analytics->events[i].parameters,
                  (std::map<std::string, std::string>{{"Character", i ? "6" : "4"}}));
    }
    // The JSON line the local analytics service writes for it.
    EXPECT_NE(engine::Analytics::ToJsonLine(analytics->events[0]).find(R"("name":"GetCharacter")"),
              std::string::npos);

    auto* popup = popups->Popup_GetCharacter->GetComponent<UIPopup_GetCharacter>();
    EXPECT_EQ(popup->characterNo, 4);
    EXPECT_TRUE(messages.empty());
    popup->OnClosePopup();
    EXPECT_EQ(popup->characterNo, 6);
    EXPECT_TRUE(popups->Popup_GetCharacter->activeSelf());
    EXPECT_EQ(popups->currentPopup.size(), 1u);
    popup->OnClosePopup();
    EXPECT_FALSE(popups->Popup_GetCharacter->activeSelf());
    EXPECT_EQ(messages, std::vector<UIMessageDefine>{UIMessageDefine::RefreshLobbyCharacter});
}

TEST_F(GameManagerTest, DamagedProfileIsReportedOnceOnTopOfTheLobby) {
    LanguageData word;
    word.ID = GameManager::kDamagedProfileWordCode;
    word.Data[static_cast<size_t>(LanguageType::ENG)] = {"Your saved data could not be read", 26};
    word.Data[static_cast<size_t>(LanguageType::KOR)] = {"저장된 데이터를 읽을 수 없습니다", 26};
    TableManager::instance()->LanguageList.TryAdd(word.ID, std::make_shared<const LanguageData>(word));
    UIPopupManager* popups = PopupLayer();
    auto* notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();

    // A clean start opens nothing.
    Flow();
    Frames(65);
    ASSERT_TRUE(GameManager::instance()->IsLoaded());
    EXPECT_TRUE(popups->currentPopup.empty());

    // A stored profile that does not decode: set aside, a new profile, and one notice on top.
    engine::World::Reset();
    UserDataManager::ResetForTests();
    UIManager::ResetForTests();
    GameManager::ResetForTests();
    engine::Prefs::Store().SetString("GameData", "not a profile");
    popups = PopupLayer();
    notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();
    GameManager* flow = Flow();
    Frames(65);
    ASSERT_TRUE(flow->IsLoaded());
    ASSERT_FALSE(popups->currentPopup.empty());
    EXPECT_EQ(popups->currentPopup.back().get(), popups->Pop_Notice.get());
    EXPECT_TRUE(popups->Pop_Notice->activeSelf());
    EXPECT_EQ(notice->notice->text,
              word.Data[static_cast<size_t>(UserDataManager::instance()->GetLanguageType())].Text);
    notice->OnOK();
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());

    // Rebuilding the lobby later does not repeat it.
    flow->ReLoadGame();
    flow->ShowProfileNotices();
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());
}

TEST_F(GameManagerTest, ProfileNoticesComeOneAtATimeAndAStuckSaveIsToldDuringPlay) {
    const std::pair<int, const char*> words[] = {
        {GameManager::kRestoredProfileWordCode, "An earlier copy has been restored"},
        {GameManager::kProfileNotSavedWordCode, "Your progress cannot be saved right now"}};
    for (auto& [code, text] : words) {
        LanguageData word;
        word.ID = code;
        for (auto language : {LanguageType::ENG, LanguageType::KOR})
            word.Data[static_cast<size_t>(language)] = {text, 26};
        TableManager::instance()->LanguageList.TryAdd(word.ID, std::make_shared<const LanguageData>(word));
    }
    // The stored profile does not decode, an earlier kept one does, and another program holds the
    // store locked for the whole run.
    auto* store = static_cast<engine::MemoryPrefs*>(&engine::Prefs::Store());
    UserData kept;
    kept.nickName = "Kept";
    store->SetString("GameData", "not a profile");
    store->SetString("GameData.damaged",
                     AES256Cipher::AES_encrypt(ProfileJson::Write(kept), "TestProfileKey_0123456789abcdefg"));
    store->busyWrites = true;
    UIPopupManager* popups = PopupLayer();
    auto* notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();
    GameManager* flow = Flow();
    Frames(65);
    ASSERT_TRUE(flow->IsLoaded());
    EXPECT_EQ(UserDataManager::instance()->GetNickName(), "Kept");
    EXPECT_EQ(notice->notice->text, words[0].second);

    // Saves have failed for a while now: that notice waits until the player has read the first.
    Frames(60 * (static_cast<int>(ProfileWriter::kStuckSeconds) + 1));
    EXPECT_EQ(notice->notice->text, words[0].second);
    notice->OnOK();
    EXPECT_TRUE(popups->Pop_Notice->activeSelf());
    EXPECT_EQ(notice->notice->text, words[1].second);
    notice->OnOK();
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());
    Frames(60 * 20);
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());  // once
}

TEST_F(GameManagerTest, NewDayWithoutLoginFightersOffersTheGradeUnlockInfo) {
    AddFighter(1, ItemPriceType::gold, 0, 1, 1);
    AddFighter(5, ItemPriceType::gold, 500, 3, 1);  // unlockable by grade
    UserDataManager::instance()->Load();
    UserDataManager::instance()->Init();
    UIPopupManager* popups = PopupLayer();
    GameManager* flow = Flow();
    flow->CheckUnlockCharacter();
    EXPECT_FALSE(popups->Popup_CharacterLvUpInfo->activeSelf());
    flow->SetDayNewLogin();
    flow->CheckUnlockCharacter();
    EXPECT_TRUE(popups->Popup_CharacterLvUpInfo->activeSelf());
}

TEST_F(GameManagerTest, BackToTheLobbyAsksForAReviewAfterStagesOneAndThree) {
    UserDataManager* profile = UserDataManager::instance();
    profile->Load();
    UIPopupManager* popups = PopupLayer();
    GameManager* flow = Flow();
    struct Case {
        int currentStage;
        bool victory;
        int review;
        bool asks;
    };
    for (const Case& c : {Case{2, true, 0, true}, Case{4, true, 0, true}, Case{3, true, 0, false},
                          Case{2, false, 0, false}, Case{2, true, 1, false}}) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.currentStage << " victory " << c.victory);
        popups->Init();
        profile->SetCurrentStageNo(c.currentStage);
        profile->SetReviewState(c.review);
        flow->isVictory = c.victory;
        engine::LogCapture log;
        flow->GameEnd();
        EXPECT_TRUE(log.Contains("Game End "));
        EXPECT_EQ(popups->Popup_Rate->activeSelf(), c.asks);
        EXPECT_FALSE(flow->isVictory);
    }
}

TEST_F(GameManagerTest, ResumeCancelsNotificationsAndExitQuitsAfterHalfASecond) {
    GameManager* flow = Flow();
    Frames(1);
    int before = engine::Notifications::cancelCount;
    engine::World::Get().BroadcastApplicationPause(true);
    EXPECT_EQ(engine::Notifications::cancelCount, before);
    engine::World::Get().BroadcastApplicationPause(false);
    EXPECT_EQ(engine::Notifications::cancelCount, before + 1);

    flow->ApplicationExit();
    Frames(25);
    EXPECT_FALSE(engine::Application::quitRequested());
    Frames(10);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(GameManagerTest, StageSelectionStartsAtTheFirstStepAndLeavingComesBack) {
    GameManager* flow = Flow();
    flow->GamePlayStart(3);
    EXPECT_EQ(GamePlayManager::instance()->currentStageNo, 3);
    EXPECT_EQ(GamePlayManager::instance()->currentStageStep, 1);
    engine::LogCapture log;
    GamePlayManager::instance()->ExitPlay();
    EXPECT_TRUE(log.Contains("Game End "));
}

}  // namespace

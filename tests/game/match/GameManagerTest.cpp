/*
 * Drives the game's top-level flow from start-up to lobby, popups, pause and exit, inside an
 * engine world that moves only when a test steps it. Settings, clock, analytics and stored
 * preferences are held in memory, and the tables start empty, so each test puts in just the rows
 * it needs. The order matters: rows, stored strings and the popup layer go in first, then the flow
 * is created, and its start-up sequence runs as frames are stepped. Some tests call the flow's
 * methods directly without stepping, which exercises one decision apart from start-up.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/services/Analytics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/TimeManager.h"
#include "game/data/CSVReader.h"
#include "game/data/TableManager.h"
#include "game/input/PlayController.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/online/BannerManager.h"
#include "game/online/UILocalize.h"
#include "game/presentation/SoundManager.h"
#include "game/profile/AES256Cipher.h"
#include "game/profile/ProfileJson.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/services/InAppPurchase.h"
#include "game/services/VantorAppLovin.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_LevelUpCharacter.h"
#include "game/ui/UIPopup_Notice.h"
#include "game/ui/UIPopup_Rate.h"
#include "tests/support/FreshGame.h"

namespace {

// Shared ground for the flow tests. The helpers only build nodes and rows; nothing runs until a
// test calls Frames or a method of the flow.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_unique<engine::MemorySettings>();
        // One of the tests encrypts a kept profile with this same text. Change it here alone and
        // that profile no longer decodes, so the test would see a new profile instead of the kept
        // one.
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        // Pins the date, so the login-day rules give the same answer whenever the tests run. The
        // parsed value is dereferenced at once, so the text has to be a valid timestamp.
        engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:00"), 0);
        auto sink = std::make_unique<engine::MemoryAnalyticsSink>();
        // The raw pointer is taken before the move hands ownership to Analytics. It can be read
        // only while this sink stays installed.
        analytics = sink.get();
        engine::Analytics::SetSink(std::move(sink));
        // No table files: every table loads empty and the catalogue still reports completion.
        CSVReader::SetTableFolder(std::filesystem::temp_directory_path() / "arena-no-tables");
    }
    // The table folder is static and outlives the fixture, so it goes back to an empty path for
    // whatever test runs next in the process.
    void TearDown() override { CSVReader::SetTableFolder({}); }
    // Steps N frames of 1/60 s each without waiting in real time: Frames(65) is about 1.08 s of
    // game time.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Creates the flow but steps nothing, so a caller decides whether start-up runs at all.
    // Calling CheckUnlockCharacter straight after this tests that method alone.
    GameManager* Flow() { return engine::Node::Create("GameManager")->AddComponent<GameManager>(); }
    // A UI root whose popup layer has the slots the flow opens.
    UIPopupManager* PopupLayer() {
        engine::Node* root = engine::Node::Create("UI");
        root->AddComponent<engine::ui::RectTransform>();
        auto* ui = root->AddComponent<UIManager>();
        engine::Node* layer = root->CreateChild("Popup");
        auto* popups = layer->AddComponent<UIPopupManager>();
        // The flow reaches its popups through the UIManager, so the layer has to be hooked up here
        // and not just exist as a child.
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
        // Switched off by hand so that a test finding it active knows the flow opened it.
        popups->Pop_Notice->SetActive(false);
        popups->Init();
        return popups;
    }
    // Puts one fighter row into the live table under its own number. PRICE depends on the price
    // type: for gold it is an amount, for dayLogin it is the login days needed, so 1 is met on the
    // first day and 30 is not. By default a row is open from grade 1 and not marked as a default
    // fighter.
    void AddFighter(int no, ItemPriceType priceType, int price, int unlockLv = 1, int isDefault = 0) {
        TableCharacterInfo info;
        info.No = no;
        info.PriceType = priceType;
        info.Price = price;
        info.UnlockLv = unlockLv;
        info.isDefault = isDefault;
        TableManager::GetOrCreate()->CharacterList.TryAdd(no,
                                                          std::make_shared<const TableCharacterInfo>(info));
    }
    // As a member it is constructed before SetUp and destroyed after TearDown, so the settings,
    // clock and sink are installed on top of it.
    FreshGame fresh;
    // Not owned: it points into the sink that Analytics holds, and a test may clear its events to
    // count from a known point.
    engine::MemoryAnalyticsSink* analytics = nullptr;
};

// A flow that reports when it asks for the tables, so a test can see what came before.
class WatchedFlow : public GameManager {
public:
    std::function<void()> onLoadTables;

protected:
    // Not a coroutine itself, so the callback runs the moment the flow calls this, before the base
    // routine is even created. The base routine is then returned unchanged and the loading goes on
    // as usual.
    engine::Routine LoadTables(std::function<void()> finish) override {
        if (onLoadTables) onLoadTables();
        return GameManager::LoadTables(std::move(finish));
    }
};

TEST_F(GameManagerTest, StartUpLoadsTheProfileAndTheTablesAndOpensTheLobby) {
    // The main scene as the designers lay it out: the UI with its lobby and a localized label, the
    // sound manager with the lobby music, the boot banner's logo and loading bar still up.
    PopupLayer();
    UIManager* ui = UIManager::instance();
    engine::Node* lobby = ui->node().CreateChild("Main");
    // Off before the start, so the check at the end shows that the flow itself opened the lobby.
    lobby->SetActive(false);
    ui->UI_Main = lobby->AddComponent<UIMain>();
    engine::Node* label = ui->node().CreateChild("Title");
    engine::ui::Text* title = label->AddComponent<engine::ui::Text>();
    label->AddComponent<UILocalize>()->WordCode = 5;
    engine::Node* music = engine::Node::Create("SoundManager");
    // The node stays off while the clip is built and assigned, so the sound manager first becomes
    // active with its lobby music in place.
    music->SetActive(false);
    SoundManager* sound = music->AddComponent<SoundManager>();
    engine::PcmData pcm;
    pcm.sampleRate = 8000;
    pcm.channels = 1;
    // 8000 samples at 8000 a second on one channel make one second of sound.
    pcm.samples.assign(8000, 0.1f);
    sound->BGSoundLobby = engine::AudioClip::Create("lobby", std::move(pcm));
    music->SetActive(true);
    engine::Node* boot = engine::Node::Create("BannerManager");
    BannerManager* banner = boot->AddComponent<BannerManager>();
    banner->logo = boot->CreateChild("Logo");
    banner->LoadingBar = boot->CreateChild("LoadingBar");
    // What the tables hold: a starting fighter and the label's text.
    AddFighter(1, ItemPriceType::gold, 0, 1, 1);
    LanguageData word;
    // The same code as the label's WordCode above; the text is found through it. Both languages
    // are filled because the test does not choose one and later compares with whichever the
    // profile reports.
    word.ID = 5;
    word.Data[static_cast<size_t>(LanguageType::ENG)] = {"Arena", 30};
    word.Data[static_cast<size_t>(LanguageType::KOR)] = {"아레나", 30};
    TableManager::GetOrCreate()->LanguageList.TryAdd(word.ID, std::make_shared<const LanguageData>(word));
    // A returning player with the sound off.
    engine::Prefs::Store().SetString("EtcUserInfo", R"({"soundState": 1})");

    // What the start-up has done when it asks for the tables.
    struct Seen {
        // Each flag starts at the value that fails its check, so a callback that never ran cannot
        // pass as a good result. That is why fighterGiven starts true while the others start
        // false.
        bool asked = false, profileSaved = false, audioPaused = false, servicesUp = false,
             fighterGiven = true;
    } atTables;
    auto* flow = engine::Node::Create("GameManager")->AddComponent<WatchedFlow>();
    flow->onLoadTables = [&] {
        atTables.asked = true;
        atTables.profileSaved = engine::Prefs::Store().HasKey("GameData");
        atTables.audioPaused = engine::AudioListener::pause();
        // Each instance is tested for null before its member is read, so a missing service gives a
        // failed check and not a crash.
        atTables.servicesUp = PlayController::instance() &&
                              PlayController::instance()->GetControlMode() == ControlMode::pad &&
                              AdManager::instance() && AdManager::instance()->initialized &&
                              FBInit::instance() && FBInit::instance()->IsInitialized() &&
                              VantorAppLovin::instance() && VantorAppLovin::instance()->initialized;
        // Reads the profile without a null test: it must exist by the time the tables are asked
        // for.
        atTables.fighterGiven = UserDataManager::instance()->GetCharacterInfo(1) != nullptr;
    };

    // Five frames are about 0.083 s, just short of the 0.1 s wait.
    Frames(5);
    EXPECT_FALSE(atTables.asked);  // the sequence waits 0.1 s after the first update
    EXPECT_EQ(UserDataManager::instance(), nullptr);
    // 65 frames in all, about 1.08 s, which leaves the sequence time to finish after its wait.
    Frames(60);
    ASSERT_TRUE(atTables.asked);
    EXPECT_TRUE(flow->IsLoaded());
    EXPECT_EQ(engine::Application::targetFrameRate, 60);
    EXPECT_TRUE(engine::Application::screenNeverSleeps);
    EXPECT_NE(TimeManager::instance(), nullptr);  // the clock has started
    // The profile is loaded (a new one saved), the player's sound choice applied and the services
    // set up before the tables load; the starting fighters need the tables, so they come after.
    EXPECT_TRUE(atTables.profileSaved);
    EXPECT_TRUE(atTables.audioPaused);
    EXPECT_TRUE(atTables.servicesUp);
    EXPECT_FALSE(atTables.fighterGiven);
    EXPECT_EQ(TableManager::instance()->loadCount, 0);  // every table has reported
    EXPECT_TRUE(InAppPurchase::instance() && InAppPurchase::instance()->initialized);
    UserDataManager* profile = UserDataManager::instance();
    EXPECT_NE(profile->GetCharacterInfo(1), nullptr);
    EXPECT_EQ(profile->GetCurrentCharacterNo(), 1);
    // The table was filled after the label was created, so the text can match only if the label
    // was given its word later.
    EXPECT_EQ(title->text, word.Data[static_cast<size_t>(profile->GetLanguageType())].Text);
    // The lobby is up, the boot screen gone, the lobby music on.
    EXPECT_TRUE(lobby->activeSelf());
    EXPECT_FALSE(banner->logo->activeSelf());
    EXPECT_FALSE(banner->LoadingBar->activeSelf());
    // An assertion, because the lines below read through the player and would crash without one.
    ASSERT_TRUE(sound->BGPlayer);
    EXPECT_EQ(sound->BGPlayer->clip, sound->BGSoundLobby);
    EXPECT_TRUE(sound->BGPlayer->isPlaying());
}

// Two fighters become due on the same day. Both are granted and logged in one call, but shown in
// turn: closing the first popup opens the second, and the lobby is told to refresh only after the
// last one closes.
TEST_F(GameManagerTest, LoginDayFightersAreGrantedLoggedAndPresentedOneByOne) {
    AddFighter(1, ItemPriceType::gold, 0, 1, 1);
    AddFighter(4, ItemPriceType::dayLogin, 1);
    AddFighter(6, ItemPriceType::dayLogin, 1);
    AddFighter(7, ItemPriceType::dayLogin, 30);  // not yet
    UserDataManager* profile = UserDataManager::GetOrCreate();
    // The profile is loaded by hand because no frame is stepped here and start-up does not run.
    profile->Load();
    profile->Init();
    FBInit::GetOrCreate()->InitFB();
    UIPopupManager* popups = PopupLayer();
    std::vector<UIMessageDefine> messages;
    UIMessageProcess::GetOrCreate()->AddListener(
        [&](const UIMessage& m) { messages.push_back(m.messageID); });
    // Drops whatever loading has logged, so the count of two below covers the grants alone.
    analytics->events.clear();

    GameManager* flow = Flow();
    flow->CheckUnlockCharacter();
    EXPECT_NE(profile->GetCharacterInfo(4), nullptr);
    EXPECT_NE(profile->GetCharacterInfo(6), nullptr);
    EXPECT_EQ(profile->GetCharacterInfo(7), nullptr);
    ASSERT_EQ(analytics->events.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(analytics->events[i].name, "GetCharacter");
        // The events come in the order of the grants: index 0 is fighter 4, index 1 is fighter 6.
        EXPECT_EQ(analytics->events[i].parameters,
                  (std::map<std::string, std::string>{{"Character", i ? "6" : "4"}}));
    }
    // The JSON line the local analytics service writes for it.
    EXPECT_NE(engine::Analytics::ToJsonLine(analytics->events[0]).find(R"("name":"GetCharacter")"),
              std::string::npos);

    auto* popup = popups->Popup_GetCharacter->GetComponent<UIPopup_GetCharacter>();
    EXPECT_EQ(popup->characterNo, 4);
    // Nothing has been announced although both fighters already belong to the profile.
    EXPECT_TRUE(messages.empty());
    popup->OnClose();
    EXPECT_EQ(popup->characterNo, 6);
    EXPECT_TRUE(popups->Popup_GetCharacter->activeSelf());
    // The second fighter is shown in the same popup. The stack holds one entry, not two.
    EXPECT_EQ(popups->currentPopup.size(), 1u);
    popup->OnClose();
    EXPECT_FALSE(popups->Popup_GetCharacter->activeSelf());
    // One message for both fighters, not one each.
    EXPECT_EQ(messages, std::vector<UIMessageDefine>{UIMessageDefine::RefreshLobbyCharacter});
}

TEST_F(GameManagerTest, DamagedProfileIsReportedOnceOnTopOfTheLobby) {
    LanguageData word;
    word.ID = GameManager::kDamagedProfileWordCode;
    word.Data[static_cast<size_t>(LanguageType::ENG)] = {"Your saved data could not be read", 26};
    word.Data[static_cast<size_t>(LanguageType::KOR)] = {"저장된 데이터를 읽을 수 없습니다", 26};
    // Kept as a lambda because the rows are needed twice: the restart below begins with fresh
    // tables.
    auto tables = [&] {
        TableManager::GetOrCreate()->LanguageList.TryAdd(word.ID, std::make_shared<const LanguageData>(word));
    };
    tables();
    UIPopupManager* popups = PopupLayer();
    auto* notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();

    // A clean start opens nothing.
    Flow();
    // Enough for the 0.1 s wait and the load, as in the start-up test.
    Frames(65);
    ASSERT_TRUE(GameManager::instance()->IsLoaded());
    EXPECT_TRUE(popups->currentPopup.empty());

    // A stored profile that does not decode: set aside, a new profile, and one notice on top.
    FreshGame::Restart();
    // Tables, popup layer and notice are all set up again after the restart; the pointers from the
    // first half belong to the earlier world.
    tables();
    // Has to be stored before the frames run, since start-up reads the profile then.
    engine::Prefs::Store().SetString("GameData", "not a profile");
    popups = PopupLayer();
    notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();
    GameManager* flow = Flow();
    Frames(65);
    ASSERT_TRUE(flow->IsLoaded());
    ASSERT_FALSE(popups->currentPopup.empty());
    // The back of the list is the popup on top, so the notice has to be the last one opened.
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
    // Order matters: the checks below expect entry 0 on screen first and entry 1 after it.
    const std::pair<int, const char*> words[] = {
        {GameManager::kRestoredProfileWordCode, "An earlier copy has been restored"},
        {GameManager::kProfileNotSavedWordCode, "Your progress cannot be saved right now"}};
    for (auto& [code, text] : words) {
        LanguageData word;
        word.ID = code;
        for (auto language : {LanguageType::ENG, LanguageType::KOR})
            word.Data[static_cast<size_t>(language)] = {text, 26};
        TableManager::GetOrCreate()->LanguageList.TryAdd(word.ID, std::make_shared<const LanguageData>(word));
    }
    // The stored profile does not decode, an earlier kept one does, and another program holds the
    // store locked for the whole run.
    auto* store = static_cast<engine::MemoryPrefs*>(&engine::Prefs::Store());
    UserData kept;
    kept.nickName = "Kept";
    store->SetString("GameData", "not a profile");
    // Encrypted with the fixture's profile key, so this copy decodes where the one under GameData
    // does not.
    store->SetString("GameData.damaged",
                     AES256Cipher::AES_encrypt(ProfileJson::Write(kept), "TestProfileKey_0123456789abcdefg"));
    // Set after both strings are in place; from here on the store acts as locked by someone else.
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
    // No frame is stepped between the OK and this check: closing the first notice opens the
    // waiting one at once, in the same popup.
    EXPECT_TRUE(popups->Pop_Notice->activeSelf());
    EXPECT_EQ(notice->notice->text, words[1].second);
    notice->OnOK();
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());
    // The store is still locked for these 20 seconds, so saves go on failing, yet the player is
    // not told again.
    Frames(60 * 20);
    EXPECT_FALSE(popups->Pop_Notice->activeSelf());  // once
}

// With no dayLogin row in the table, the check falls through to the grade information. It opens
// only once the flow has been told that a new day began: the first call leaves the popup closed,
// and the second, after SetDayNewLogin, opens it.
TEST_F(GameManagerTest, NewDayWithoutLoginFightersOffersTheGradeUnlockInfo) {
    AddFighter(1, ItemPriceType::gold, 0, 1, 1);
    AddFighter(5, ItemPriceType::gold, 500, 3, 1);  // unlockable by grade
    UserDataManager::GetOrCreate()->Load();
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
    UserDataManager* profile = UserDataManager::GetOrCreate();
    profile->Load();
    UIPopupManager* popups = PopupLayer();
    GameManager* flow = Flow();
    struct Case {
        // The stage the profile stands at after the win, one past the stage just cleared: 2 means
        // stage 1 was cleared, 4 means stage 3.
        int currentStage;
        bool victory;
        int review;
        bool asks;
    };
    // In order: stages 1 and 3 won, which ask; stage 2 won, which does not; stage 1 lost; and
    // stage 1 won with the review state already at 1. The last two ask nothing.
    for (const Case& c : {Case{2, true, 0, true}, Case{4, true, 0, true}, Case{3, true, 0, false},
                          Case{2, false, 0, false}, Case{2, true, 1, false}}) {
        SCOPED_TRACE(::testing::Message() << "stage " << c.currentStage << " victory " << c.victory);
        // The rounds share one popup layer, and a round that asks leaves the rating popup open, so
        // the layer is set up again before each.
        popups->Init();
        profile->SetCurrentStageNo(c.currentStage);
        profile->SetReviewState(c.review);
        flow->isVictory = c.victory;
        // Made anew in each round, so the line it finds was written by this GameEnd.
        engine::LogCapture log;
        flow->GameEnd();
        EXPECT_TRUE(log.Contains("Game End "));
        EXPECT_EQ(popups->Popup_Rate->activeSelf(), c.asks);
        // GameEnd uses up the victory, so a later return to the lobby does not ask on the strength
        // of an old win.
        EXPECT_FALSE(flow->isVictory);
    }
}

TEST_F(GameManagerTest, ResumeCancelsNotificationsAndExitQuitsAfterHalfASecond) {
    GameManager* flow = Flow();
    Frames(1);
    // Read after the first frame, so only what the pause and resume calls do is counted.
    int before = engine::Notifications::cancelCount;
    engine::World::Get().BroadcastApplicationPause(true);
    EXPECT_EQ(engine::Notifications::cancelCount, before);
    engine::World::Get().BroadcastApplicationPause(false);
    EXPECT_EQ(engine::Notifications::cancelCount, before + 1);

    flow->ApplicationExit();
    // 25 frames are about 0.42 s and ten more make about 0.58 s, so the two checks lie on either
    // side of the half second.
    Frames(25);
    EXPECT_FALSE(engine::Application::quitRequested());
    Frames(10);
    EXPECT_TRUE(engine::Application::quitRequested());
}

TEST_F(GameManagerTest, StageSelectionStartsAtTheFirstStepAndLeavingComesBack) {
    GameManager* flow = Flow();
    GamePlayManager::GetOrCreate();  // the main scene holds the match manager
    // Only the stage is given; the flow supplies step 1 itself.
    flow->GamePlayStart(3);
    EXPECT_EQ(GamePlayManager::instance()->currentStageNo, 3);
    EXPECT_EQ(GamePlayManager::instance()->currentStageStep, 1);
    engine::LogCapture log;
    GamePlayManager::instance()->ExitPlay();
    // The same line that GameEnd writes, so leaving a match is seen to come back through the flow.
    EXPECT_TRUE(log.Contains("Game End "));
}

}  // namespace

/*
 * Tests how popups stack, close and report back, and how the lobby's buttons lead into them. The
 * fixture builds a UI root with a popup layer by hand, fills the manager's slots and calls Init.
 * Opening puts a popup on the manager's stack, and the back action, the Escape key or ClosePopup
 * takes the top one off, unless it is protected. The shared background, the loading overlays and
 * the quit dialog are checked against that stack.
 */
#include "ShellFixture.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Network.h"
#include "engine/services/Dialog.h"
#include "game/ui/UIMain.h"
#include "game/ui/UIPopupCharacterSelect.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_ChestOpen.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_Notice.h"
#include "game/ui/UIPopup_Ranking.h"
#include "game/ui/UIPopup_Setting.h"
#include "game/ui/UIPopup_Shop.h"
#include "game/ui/UIPopup_ShopCard.h"
#include "game/ui/UIPopup_StageSelect.h"

namespace {

// A UI root with a popup layer whose slots carry their popup components.
class PopupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::Node* root = Canvas("UI");
        ui = root->AddComponent<UIManager>();
        engine::Node* layer = Widget("Popup", root);
        popups = layer->AddComponent<UIPopupManager>();
        ui->UI_Popup = popups;
        popups->PopupBG = Widget("PopupBG", layer);
        popups->Pop_StageSelect = Slot<UIPopup_StageSelect>("Pop_StageSelect");
        popups->Pop_CharacterSelect = Slot<UIPopupCharacterSelect>("Pop_CharacterSelect");
        popups->Pop_GameResult = Slot<UIPopupGameResult>("Pop_GameResult");
        popups->Popup_GetCharacter = Slot<UIPopup_GetCharacter>("Popup_GetCharacter");
        popups->Popup_ChestOpen = Slot<UIPopup_ChestOpen>("Popup_ChestOpen");
        popups->Popup_Setting = Slot<UIPopup_Setting>("Popup_Setting");
        popups->Popup_Shop = Slot<UIPopup_Shop>("Popup_Shop");
        popups->Popup_ShopCard = Slot<UIPopup_ShopCard>("Popup_ShopCard");
        engine::Node* notice = Slot<UIPopup_Notice>("Pop_Notice");
        popups->Pop_Notice = notice;
        auto* box = notice->GetComponent<UIPopup_Notice>();
        box->notice = Widget("Text", notice)->AddComponent<engine::ui::Text>();
        box->OKOnly = Widget("OKOnly", notice);
        box->OKCancel = Widget("OKCancel", notice);
        popups->Pop_Loading = Widget("Pop_Loading", layer);
        popups->Pop_Loading2 = Widget("Pop_Loading2", layer);
        popups->Init();
    }
    // Creates the slot under the popup layer, so popups must be set before the first call.
    template <class T>
    engine::Node* Slot(const char* name) {
        engine::Node* n = Widget(name, &popups->node());
        n->AddComponent<T>();
        return n;
    }
    // Siblings later in the order lie above earlier ones, so comparing indices tells what covers
    // what.
    int Index(const engine::Ref<engine::Node>& n) { return n->GetSiblingIndex(); }

    UIManager* ui = nullptr;
    UIPopupManager* popups = nullptr;
};

// A popup's depth follows its place in the stack, 300 units nearer for each one already open: 0,
// -300, -600.
TEST_F(PopupTest, StackedPopupsGetDepthsAndTheBackgroundFollowsTheOldestOpenOne) {
    popups->OpenPopup_SelectStage();
    popups->OpenPopup_Setting();
    popups->OpenPopup_Shop();
    EXPECT_FLOAT_EQ(popups->Pop_StageSelect->localPosition().z, 0);
    EXPECT_FLOAT_EQ(popups->Popup_Setting->localPosition().z, -300);
    EXPECT_FLOAT_EQ(popups->Popup_Shop->localPosition().z, -600);
    EXPECT_EQ(popups->TopPopup(), popups->Popup_Shop.get());
    // The background lies directly beneath the newest popup, above everything opened earlier.
    EXPECT_EQ(Index(popups->PopupBG) + 1, Index(popups->Popup_Shop));
    EXPECT_GT(Index(popups->PopupBG), Index(popups->Popup_Setting));

    EXPECT_TRUE(popups->ClosePopup(false));
    EXPECT_FALSE(popups->Popup_Shop->activeSelf());
    EXPECT_EQ(popups->currentPopup.size(), 2u);
    // After a close the background moves beneath the oldest popup still open, the stage select,
    // although the settings are now on top.
    EXPECT_EQ(Index(popups->PopupBG) + 1, Index(popups->Pop_StageSelect));
    EXPECT_TRUE(popups->PopupBG->activeSelf());

    EXPECT_TRUE(popups->ClosePopup(false));
    EXPECT_TRUE(popups->ClosePopup(false));
    EXPECT_FALSE(popups->PopupBG->activeSelf());
    // With the stack empty there is nothing to close, which the return value reports.
    EXPECT_FALSE(popups->ClosePopup(false));
    EXPECT_FALSE(popups->PopupBG->activeSelf());
}

// The back action returns true even when a protected popup refuses to close, so the caller takes
// it as handled. For the fighter choice the first argument makes the difference: with 2 it stays
// open, with 0 it closes.
TEST_F(PopupTest, BackKeyLeavesTheProtectedPopupsOpen) {
    struct Case {
        const char* name;
        std::function<void()> open;
        bool closes;
    };
    std::vector<Case> cases = {
        {"result", [&] { popups->OpenPopup_GameResult({}); }, false},
        {"new fighter", [&] { popups->OpenPopup_GetCharacter(3, nullptr); }, false},
        {"chest", [&] { popups->OpenPopup_ChestOpen({}); }, false},
        {"forced fighter choice", [&] { popups->OpenPopup_CharacterSelect(2, -1); }, false},
        {"fighter select", [&] { popups->OpenPopup_CharacterSelect(0, -1); }, true},
        {"settings", [&] { popups->OpenPopup_Setting(); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The protected popups of earlier rows are still open here; Init empties the stack, so the
        // size checked below counts this row's popup alone.
        popups->Init();
        c.open();
        engine::Node* top = popups->TopPopup();
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(ui->GoToBack());
        EXPECT_EQ(top->activeSelf(), !c.closes);
        EXPECT_EQ(popups->currentPopup.size(), c.closes ? 0u : 1u);
    }
}

TEST_F(PopupTest, EscapeClosesTheTopPopupAndAsksToQuitOnlyWithNoneOpen) {
    int exits = 0;
    ui->onExitConfirmed = [&] { ++exits; };
    // Press and release get a frame of their own, so the next call is seen as a new key press.
    auto escape = [] {
        engine::Input::InjectKey(engine::KeyCode::Escape, true);
        Frames(1);
        engine::Input::InjectKey(engine::KeyCode::Escape, false);
        Frames(1);
    };
    popups->OpenPopup_SelectStage();
    popups->OpenPopup_Setting();
    escape();
    EXPECT_FALSE(popups->Popup_Setting->activeSelf());
    EXPECT_TRUE(popups->Pop_StageSelect->activeSelf());
    EXPECT_EQ(engine::Dialog::shownCount(), 0);
    // This press closes the last popup and is used up by that; the question comes with the next
    // one.
    escape();
    EXPECT_EQ(engine::Dialog::shownCount(), 0);

    escape();
    ASSERT_EQ(engine::Dialog::shownCount(), 1);
    const engine::Dialog::Request* asked = engine::Dialog::Pending();
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->title, "Exit?");
    EXPECT_EQ(asked->message, "Do you wants exit game?");
    EXPECT_EQ(asked->yes, "Yes");
    EXPECT_EQ(asked->no, "No");
    engine::Dialog::QueueAnswer(false);
    EXPECT_EQ(exits, 0);
    escape();
    // The answer reaches the pending dialog at once, without a frame in between. shownCount keeps
    // counting, so it stands at 2 from here on.
    engine::Dialog::QueueAnswer(true);
    EXPECT_EQ(exits, 1);

    // A protected popup on top swallows the key: nothing closes, nothing is asked.
    popups->OpenPopup_GetCharacter(2, nullptr);
    escape();
    EXPECT_TRUE(popups->Popup_GetCharacter->activeSelf());
    EXPECT_EQ(engine::Dialog::shownCount(), 2);
}

// The text and its font size come from the language row in the profile's language; an unknown
// number such as 999 gives "no data". OnOK passes 1 to the callback and OnCancel 0. Both take the
// notice off the stack first, which the false in each recorded pair shows.
TEST_F(PopupTest, NoticeCallsBackAfterItHasLeftTheStack) {
    LanguageData word;
    word.ID = 7;
    word.Data[static_cast<size_t>(LanguageType::KOR)] = {"네트워크를 확인하세요", 30};
    word.Data[static_cast<size_t>(LanguageType::ENG)] = {"Check your network", 26};
    TableManager::GetOrCreate()->LanguageList.TryAdd(7, std::make_shared<const LanguageData>(word));
    Profile()->SetLanguageState(LanguageType::ENG);
    auto* notice = popups->Pop_Notice->GetComponent<UIPopup_Notice>();
    std::vector<std::pair<int, bool>> calls;  // result, whether the notice was still open
    auto callback = [&](int result) { calls.emplace_back(result, popups->IsOpen(popups->Pop_Notice.get())); };

    popups->OpenPopup_Notice(UIPopupOKStype::OKCancel, 7, callback);
    EXPECT_EQ(notice->notice->text, "Check your network");
    EXPECT_FLOAT_EQ(notice->notice->fontSize, 26);
    EXPECT_TRUE(notice->OKCancel->activeSelf());
    EXPECT_FALSE(notice->OKOnly->activeSelf());
    notice->OnOK();
    popups->OpenPopup_Notice(UIPopupOKStype::OKOnly, 999, callback);
    EXPECT_EQ(notice->notice->text, "no data");
    EXPECT_TRUE(notice->OKOnly->activeSelf());
    notice->OnCancel();
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{1, false}, {0, false}}));
    EXPECT_FALSE(popups->PopupBG->activeSelf());

    // A callback may open the next popup; it stays open.
    popups->OpenPopup_Notice(UIPopupOKStype::OKOnly, 7, [&](int) { popups->OpenPopup_Setting(); });
    notice->OnOK();
    EXPECT_EQ(popups->TopPopup(), popups->Popup_Setting.get());
    EXPECT_EQ(popups->currentPopup.size(), 1u);
}

// With the shop open the request is dropped, not queued: the card shop stays hidden and the stack
// keeps one entry.
TEST_F(PopupTest, CardShopNeverOpensOverTheShop) {
    popups->OpenPopup_Shop();
    popups->OpenPopup_ShopCard();
    EXPECT_FALSE(popups->Popup_ShopCard->activeSelf());
    EXPECT_EQ(popups->currentPopup.size(), 1u);
}

// A second show restarts the ten seconds. At 6 + 9 = 15 seconds after the first show the overlay
// is still up, having run 9 since the second; 65 more frames bring that to about 10.1 and hide it.
// It never enters the popup stack here.
TEST_F(PopupTest, LoadingOverlayTimesOutTenSecondsAfterTheLastShow) {
    popups->ShowLoadingUI(true);
    Frames(6 * 60);
    popups->ShowLoadingUI(true);
    Frames(9 * 60);
    EXPECT_TRUE(popups->Pop_Loading->activeSelf());
    Frames(65);
    EXPECT_FALSE(popups->Pop_Loading->activeSelf());
    EXPECT_TRUE(popups->currentPopup.empty());

    popups->ShowLoadingUI(true);
    popups->ShowLoadingUI(false);
    EXPECT_FALSE(popups->Pop_Loading->activeSelf());
    popups->ShowLoadingUI2(true);
    // The second overlay has no such limit: it is still up after 11 seconds.
    Frames(11 * 60);
    EXPECT_TRUE(popups->Pop_Loading2->activeSelf());
}

}  // namespace

TEST_F(PopupTest, RankingNeedsANetworkElseTheNoticeSaysSo) {
    // SetUp leaves this slot unbound, so it is filled here and Init is run again with it in place.
    popups->Pop_Rank = Slot<UIPopup_Ranking>("Pop_Rank");
    popups->Init();
    auto* lobby = Widget("Main", &ui->node())->AddComponent<UIMain>();
    struct Case {
        bool online;
        bool rankingOpen, noticeOpen;
    };
    for (const Case& c : {Case{false, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(c.online ? "online" : "offline");
        engine::Network::SetProbeForTests([&] { return c.online; });
        lobby->OnShowRank();
        EXPECT_EQ(popups->IsOpen(popups->Pop_Rank.get()), c.rankingOpen);
        EXPECT_EQ(popups->IsOpen(popups->Pop_Notice.get()), c.noticeOpen);
        // Empties the stack, so the next row starts with neither the ranking nor the notice open.
        while (popups->ClosePopup(false)) {
        }
    }
    // The probe refers to the loop variable, which no longer exists, so it must be taken out
    // before anything asks for the network again.
    engine::Network::SetProbeForTests(nullptr);
}

TEST_F(PopupTest, PlayOpensTheStageSelectAndStartsNothingItself) {
    auto* lobby = Widget("Main", &ui->node())->AddComponent<UIMain>();
    std::vector<int> started;
    ui->onGamePlayStart = [&](int stage) { started.push_back(stage); };
    // The lobby's button goes no further than opening the choice; a stage starts from the popup.
    lobby->OnSelectStage();
    EXPECT_TRUE(popups->IsOpen(popups->Pop_StageSelect.get()));
    EXPECT_TRUE(started.empty());
}

// Stages 1 and 2 are open and 3 is not. A current stage of 1 or 2 is returned as it is; 3 is
// closed and 4 is not in the table, so both fall back to 2. An empty table gives 0.
TEST_F(PopupTest, PlayableStageIsTheCampaignStageOrTheLastOpenOne) {
    EXPECT_EQ(UIMain::PlayableStage(), 0) << "no stage table, nothing to play";
    for (auto [stageNo, open] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {3, 0}}) {
        auto row = std::make_shared<TableStageInfo>();
        row->StageNo = stageNo, row->IsOpen = open, row->EnemyCount = 2, row->TotalEnemyCount = 2;
        TableManager::instance()->StageList[stageNo].push_back(row);
    }
    std::vector<int> playable;
    for (int current : {1, 2, 3, 4}) {
        Profile()->SetCurrentStageNo(current);
        playable.push_back(UIMain::PlayableStage());
    }
    EXPECT_EQ(playable, (std::vector<int>{1, 2, 2, 2}));
}

/*
 * Checks the stage select popup inside the game's real UI template: what its items show, which
 * taps start a stage and what closing it restores. SetUp fills the stage table and the profile,
 * instantiates the template, initialises the popups and replaces the game start with a recorder.
 * The tests then open the popup through the popup manager or the lobby, act on an item or send a
 * message, and look at the recorded stages and the open popups.
 */
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Templates.h"
#include "game/ui/UIMessageProcess.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopup_StageSelect.h"
#include "game/ui/UIScrollItem_Stage.h"

namespace {

// The game's UI template over a small campaign: stage 1 of 3 steps, stage 2 of 5, stage 3 of 2 and
// a fourth stage that is not open yet. The player is on step 3 of stage 2.
class StageSelectTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        TableManager* tables = TableManager::GetOrCreate();
        // Tables and progress are in place before the template is created and the popups
        // initialised, so the items can be built from them.
        AddStage(*tables, 1, 3, 1);
        AddStage(*tables, 2, 5, 1);
        AddStage(*tables, 3, 2, 1);
        AddStage(*tables, 4, 4, 0);
        Profile()->SetCurrentStageNo(2);
        Profile()->SetCurrentStageStep(3);
        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        ui = root->GetComponent<UIManager>();
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use these pointers unchecked.
        ASSERT_NE(ui, nullptr);
        popups = ui->GetPopup();
        ASSERT_NE(popups, nullptr);
        popups->Init();
        select = popups->Pop_StageSelect->GetComponent<UIPopup_StageSelect>();
        ASSERT_NE(select, nullptr);
        ui->onGamePlayStart = [this](int stage) { started.push_back(stage); };
    }
    // A stage has one row per step, so the number of rows is the total shown in a text such as
    // 3/5.
    static void AddStage(TableManager& tables, int stageNo, int steps, int isOpen) {
        auto& list = tables.StageList[stageNo];
        for (int step = 1; step <= steps; ++step) {
            auto row = std::make_shared<TableStageInfo>();
            row->StageNo = stageNo;
            row->Name = "Stage " + std::to_string(stageNo);
            row->IMG = "UI/Stage/Stage0" + std::to_string(stageNo);
            row->IsOpen = isOpen;
            list.push_back(row);
        }
    }
    UIScrollItem_Stage* Item(int stageNo) { return select->FindStage(stageNo); }
    static bool Shown(const engine::Ref<engine::Node>& n) { return n && n->activeSelf(); }
    static bool Shown(const engine::Ref<engine::ui::Text>& t) { return t && t->node().activeSelf(); }

    UIManager* ui = nullptr;
    UIPopupManager* popups = nullptr;
    UIPopup_StageSelect* select = nullptr;
    std::vector<int> started;
};

// With the player on stage 2, stage 1 is behind and shows no step text. Stage 3 is open in the
// table but not reached, so it is locked and tells the condition. Stage 4 has IsOpen 0: locked
// too, but with the coming-soon mark in place of the condition.
TEST_F(StageSelectTest, ItemsShowProgressLocksAndComingSoon) {
    ASSERT_EQ(select->itemList.size(), 4u);
    EXPECT_EQ(select->itemListSort.size(), 4u);
    popups->OpenPopup_SelectStage();
    struct Case {
        int stage;
        bool lock, unlockDesc, comingSoon;
        const char* stepText;
    };
    for (const Case& c : {Case{1, false, false, false, ""}, Case{2, false, false, false, "3/5"},
                          Case{3, true, true, false, ""}, Case{4, true, false, true, ""}}) {
        SCOPED_TRACE(c.stage);
        UIScrollItem_Stage* item = Item(c.stage);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->node().name(), "Stage" + std::to_string(c.stage));
        EXPECT_EQ(Shown(item->Lock), c.lock);
        EXPECT_EQ(Shown(item->unlockConditionDesc), c.unlockDesc);
        EXPECT_EQ(Shown(item->comingSoon), c.comingSoon);
        EXPECT_EQ(item->stepInfo->text, c.stepText);
        EXPECT_EQ(item->stageImg->sprite, "stage_" + std::to_string(c.stage));
        EXPECT_EQ(item->stageImg->material,
                  c.lock ? engine::ui::UIMaterial::GrayScale : engine::ui::UIMaterial::Default);
        EXPECT_EQ(item->stageName->text, "Stage " + std::to_string(c.stage));
    }
}

// Locked stages ignore the tap and leave the popup up. Stage 1 lies before the current stage 2 and
// can still be played again.
TEST_F(StageSelectTest, TapOnPlayableStageStartsItAndClosesThePopup) {
    popups->OpenPopup_SelectStage();
    Item(3)->OnSelect();
    Item(4)->OnSelect();
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(popups->IsOpen(popups->Pop_StageSelect.get()));

    Item(1)->OnSelect();
    EXPECT_EQ(started, std::vector<int>{1});
    EXPECT_FALSE(popups->Pop_StageSelect->activeSelf());
    EXPECT_EQ(popups->TopPopup(), nullptr);
}

TEST_F(StageSelectTest, StartPlayIsOnlyAnsweredWhileThePopupIsShown) {
    UIMessageProcess::GetOrCreate()->ProcessMessage(UIMessage(UIMessageDefine::StartPlay, 2));
    EXPECT_TRUE(started.empty());
    popups->OpenPopup_SelectStage();
    UIMessageProcess::GetOrCreate()->ProcessMessage(UIMessage(UIMessageDefine::StartPlay, 2));
    EXPECT_EQ(started, std::vector<int>{2});
}

// Opening from the lobby hides the character, the grade display and the chest box; the back action
// has to restore all three without starting a stage.
TEST_F(StageSelectTest, ClosingBringsBackTheLobbyWidgets) {
    UIMain* lobby = ui->GetMainUI();
    lobby->OnSelectStage();
    ASSERT_TRUE(popups->IsOpen(popups->Pop_StageSelect.get()));
    EXPECT_FALSE(lobby->Character3DPos->activeSelf());
    EXPECT_FALSE(ui->GetGlobalUI()->GetLvExp()->node().activeSelf());
    EXPECT_FALSE(lobby->chestBox->node().activeSelf());

    ASSERT_TRUE(ui->GoToBack());
    EXPECT_FALSE(popups->IsOpen(popups->Pop_StageSelect.get()));
    EXPECT_TRUE(lobby->Character3DPos->activeSelf());
    EXPECT_TRUE(ui->GetGlobalUI()->GetLvExp()->node().activeSelf());
    EXPECT_TRUE(lobby->chestBox->node().activeSelf());
    EXPECT_TRUE(started.empty());
}

// The last part of the path counts, and its number loses leading zeros: Stage01 becomes stage_1.
// Without a plain number after Stage, or with one too large for a 32-bit int, the last part is
// returned unchanged.
TEST(StageSpriteTest, TablePathsFindTheAtlasPictures) {
    EXPECT_EQ(UIScrollItem_Stage::StageSprite("UI/Stage/Stage01"), "stage_1");
    EXPECT_EQ(UIScrollItem_Stage::StageSprite("UI/Stage/Stage12"), "stage_12");
    EXPECT_EQ(UIScrollItem_Stage::StageSprite("UI/Stage/Stage"), "Stage");
    EXPECT_EQ(UIScrollItem_Stage::StageSprite("UI/Stage/StageX1"), "StageX1");
    EXPECT_EQ(UIScrollItem_Stage::StageSprite("UI/Stage/Stage99999999999"), "Stage99999999999");
}

}  // namespace

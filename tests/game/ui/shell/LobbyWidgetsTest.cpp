/*
 * Exercises the lobby's chest box, goods pool, gold counter and grade gauge on small node trees
 * built by hand. The fixtures fill the tables, bind the widgets' public fields and switch the
 * nodes on; the tests then change the profile, call a widget and read back texts, gauges and
 * active flags. Chest waits are measured on the wall clock, while animations advance with stepped
 * frames, so a test may have to move both.
 */
#include "../../../support/TempContent.h"
#include "ShellFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/UIGoldGem.h"
#include "game/ui/UIMainChestBox.h"
#include "game/ui/UINumericChange.h"
#include "game/ui/UIUserLv.h"

namespace {

engine::ui::Text* Label(const char* name, engine::Node* parent) {
    engine::Node* n = engine::Node::Create(name, parent);
    n->AddComponent<engine::ui::RectTransform>();
    return n->AddComponent<engine::ui::Text>();
}

class ChestBoxTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AddChest(1, 5, 300);
        AddChest(2, 3, 600);
        engine::Node* box = Widget("ChestBox", Canvas("UI"));
        // Switched off before the component is added, so the box first comes on in Show(), with
        // its fields bound and the profile prepared.
        box->SetActive(false);
        chest = box->AddComponent<UIMainChestBox>();
        chest->goods = Widget("Goods", box);
        engine::Node* gauge = Widget("KeyGauge", box);
        chest->gemFill = gauge->AddComponent<engine::ui::Slider>();
        // With a maximum of 100 the slider's value reads as a percentage.
        chest->gemFill->maxValue = 100;
        chest->gemAmount = Label("Amount", box);
        chest->remainTime = Label("RemainTime", box);
        chest->openText = Widget("Open", box);
        chest->guide = Widget("Guide", box);
        // The lobby's scene holds the goods displays' pool; the clock starts with the game.
        UIGoodsList::GetOrCreate();
        TimeManager::GetOrCreate();
    }
    void AddChest(int step, int needKey, int waitTime) {
        TableChestInfo info;
        info.chestStep = step;
        info.chestNo = step;
        info.needKey = needKey;
        info.waitTime = waitTime;
        info.selectCount = 3;
        TableManager::GetOrCreate()->ChestList.TryAdd(step, std::make_shared<const TableChestInfo>(info));
    }
    // The chest of the current step was last opened SECONDSAGO seconds ago; the player holds KEYS.
    void Opened(int secondsAgo, int keys) {
        // This is the moment of the opening, not the time left: 100 seconds ago with a wait of 300
        // leaves 200 to go.
        Profile()->userData.chestOpenRemainTime = TimeManager::instance()->GetCurrentTime() - secondsAgo;
        // AddKey takes a difference, so with 2 keys held and 7 wanted it adds 5.
        Profile()->AddKey(keys - Profile()->GetKey());
    }
    // The box works out its state when it is switched on; going off and on again makes it pick up
    // the changed profile.
    void Show() {
        chest->node().SetActive(false);
        chest->node().SetActive(true);
    }
    UIMainChestBox* chest = nullptr;
};

// Chest 1 needs 5 keys and a wait of 300 seconds. The wait decides first: while it runs, even 9
// keys leave the gauge at 0. Exactly 300 seconds counts as over. Then the keys decide: 2 of 5 fill
// 40 percent, and 9 of 5 stop at 100.
TEST_F(ChestBoxTest, StatesFromKeysAndTimer) {
    struct Case {
        const char* name;
        int secondsAgo, keys;
        float gauge;
        const char* amount;
        bool open, waiting;
        const char* remain;
    };
    const Case cases[] = {
        {"collecting 2 of 5", 400, 2, 40, "2/5", false, false, ""},
        {"enough keys", 300, 5, 100, "", true, false, ""},
        {"more keys than needed", 1000, 9, 100, "", true, false, ""},
        {"waiting", 100, 9, 0, "", false, true, "00:03:20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opened(c.secondsAgo, c.keys);
        Show();
        EXPECT_FLOAT_EQ(chest->gemFill->value, c.gauge);
        EXPECT_EQ(chest->gemAmount->text, c.amount);
        EXPECT_EQ(chest->openText->activeSelf(), c.open);
        EXPECT_EQ(chest->openEnable, c.open);
        EXPECT_EQ(chest->waitNextOpen, c.waiting);
        EXPECT_EQ(chest->remainTime->text, c.remain);
        EXPECT_FALSE(chest->guide->activeSelf());
    }
}

// The text drops fractions instead of rounding, so 59.9 gives 59 seconds, and a negative time
// shows as zero. 3725 seconds are 3600 + 2 * 60 + 5.
TEST_F(ChestBoxTest, CountDownTextAndItsEnd) {
    for (auto [seconds, text] : {std::pair{3725.0f, "01:02:05"},
                                 {0.0f, "00:00:00"},
                                 {59.9f, "00:00:59"},
                                 {86399.0f, "23:59:59"},
                                 {-4.0f, "00:00:00"}})
        EXPECT_EQ(UIMainChestBox::FormatRemainTime(seconds), text) << seconds;

    Opened(297, 1);  // 3 seconds to go
    Show();
    EXPECT_EQ(chest->remainTime->text, "00:00:03");
    // 70 frames are about 1.17 seconds, leaving about 1.83 of the 3, which is shown as 1.
    Frames(70);
    EXPECT_EQ(chest->remainTime->text, "00:00:01");
    EXPECT_TRUE(chest->waitNextOpen);
    // The clock moves on with the count-down; once it runs out the box looks again by itself.
    engine::WallClock::SetLocal(*engine::WallClock::Parse("2026-03-10T12:00:05"), 0);
    Frames(3 * 60);
    EXPECT_FALSE(chest->waitNextOpen);
    EXPECT_EQ(chest->gemAmount->text, "1/5");
    EXPECT_EQ(chest->remainTime->text, "");
}

TEST_F(ChestBoxTest, OpeningSpendsTheKeysAndCyclesTheChestSteps) {
    Opened(1000, 2);
    Show();
    chest->OnOpenBox();  // too few keys: nothing
    EXPECT_EQ(Profile()->GetKey(), 2);
    EXPECT_EQ(Profile()->GetChestStep(), 1);

    Opened(1000, 7);
    Show();
    chest->OnOpenBox();
    // Chest 1 needs 5 of the 7 keys, yet none remain: opening empties the key count instead of
    // subtracting the need.
    EXPECT_EQ(Profile()->GetKey(), 0);
    EXPECT_EQ(Profile()->GetChestStep(), 2);
    // Nothing was drawn (the chest has no rewards), so no popup: the box shows the next chest's wait.
    EXPECT_TRUE(chest->waitNextOpen);
    EXPECT_EQ(chest->remainTime->text, "00:09:59");  // the profile stamps the opening a second early

    Opened(1000, 3);
    Show();
    chest->OnOpenBox();
    EXPECT_EQ(Profile()->GetChestStep(), 1);  // after the last chest comes the first again
}

// An anchor holds one display at a time. Asking for the same name returns the node already there;
// another name sends the old node back under the pool, switched off. Nodes are compared by
// address, since a second copy of Goods_A would carry the same name.
TEST_F(ShellTest, GoodsPoolReusesDisplaysByName) {
    TempContent content;
    content.Write("templates/Goods_A.json", R"({"name": "Goods_A"})");
    content.Write("templates/Goods_B.json", R"({"name": "Goods_B"})");
    UIGoodsList* pool = UIGoodsList::GetOrCreate();
    engine::Node* anchor = engine::Node::Create("Anchor");
    engine::Node* a = pool->SetGoodsItem(anchor, "Goods_A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->parent(), anchor);
    EXPECT_EQ(pool->SetGoodsItem(anchor, "Goods_A"), a);
    engine::Node* b = pool->SetGoodsItem(anchor, "Goods_B");
    EXPECT_NE(b, a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), &pool->node());
    EXPECT_EQ(pool->GetGoodsItem("Goods_A"), a);  // the idle one comes back
    EXPECT_TRUE(a->activeSelf());
}

class GoldTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::Node* root = Widget("GoldGem", Canvas("UI"));
        gold = root->AddComponent<UIGoldGem>();
        gold->Gold = Widget("Gold", root);
        gold->Text_Gold = Label("Text", gold->Gold.get());
        gold->Text_Gold->node().AddComponent<UINumericChange>();
        gold->AddGold = Widget("AddGold", root);
        gold->Text_AddGold = Label("Text", gold->AddGold.get());
        gold->Get_GoldEffect = Widget("Effect", root);
        // Fields are bound before creation in a template; here the node comes alive now.
        root->SetActive(false);
        root->SetActive(true);
    }
    UIGoldGem* gold = nullptr;
};

// RefreshGold takes the change, which goes into the small label with its sign. The total is read
// from the profile, so 500 stands at the end in spite of -300 and +50.
TEST_F(GoldTest, GainAndLossLabels) {
    Profile()->AddGold(500);
    gold->RefreshGold(-300);
    EXPECT_TRUE(gold->AddGold->activeSelf());
    EXPECT_EQ(gold->Text_AddGold->text, "-300");
    EXPECT_FALSE(gold->Get_GoldEffect->activeSelf());

    gold->RefreshGold(50);
    EXPECT_EQ(gold->Text_AddGold->text, "+50");
    EXPECT_TRUE(gold->Get_GoldEffect->activeSelf());
    // Counted from the second call, the label is still there after 4 seconds and gone after 310
    // frames, about 5.2 seconds.
    Frames(4 * 60);
    EXPECT_TRUE(gold->AddGold->activeSelf());
    Frames(70);
    EXPECT_FALSE(gold->AddGold->activeSelf());
    EXPECT_FALSE(gold->Get_GoldEffect->activeSelf());
    EXPECT_EQ(gold->Text_Gold->text, "500");
}

// The roll from 0 to 1000 starts inside SetGold, is still under way 3 frames later and has arrived
// by frame 16, about 0.27 seconds.
TEST_F(GoldTest, CounterRollsToTheNewNumber) {
    auto* counter = gold->Text_Gold->node().GetComponent<UINumericChange>();
    gold->SetGold(1000);
    EXPECT_EQ(gold->Text_Gold->text, "200");  // a fifth of the way at once
    Frames(3);
    int midway = counter->ShownNumber();
    EXPECT_GT(midway, 200);
    EXPECT_LT(midway, 1000);
    Frames(13);
    EXPECT_EQ(gold->Text_Gold->text, "1000");
    counter->SetNumber(1000);
    EXPECT_FALSE(engine::Component::IsRunning(counter->ShowTotalScore));

    // Hidden, the counter is written at once.
    gold->node().SetActive(false);
    gold->SetGold(40);
    EXPECT_EQ(gold->Text_Gold->text, "40");
}

// The table gives the total experience at which a grade begins: grade 1 spans 0 to 80, grade 2
// spans 80 to 200, and grade 3 is the last.
class GradeTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        for (auto [grade, exp] : {std::pair{1, 0}, {2, 80}, {3, 200}})
            TableManager::GetOrCreate()->LvExpList.TryAdd(grade, exp);
        engine::Node* root = Widget("LvExp", Canvas("UI"));
        lv = root->AddComponent<UIUserLv>();
        lv->expText = Label("ExpText", root);
        lv->gradeText = Label("Grade", root);
        lv->expGauge = Widget("Gauge", root)->AddComponent<engine::ui::Image>();
        lv->LevelGrade = Widget("Badge", root)->AddComponent<engine::ui::Image>();
        lv->LevelGradeSub = Widget("Sub", root)->AddComponent<engine::ui::Image>();
        // The main scene holds the icon settings; the clock starts with the game.
        UIConfig::GetOrCreate();
        TimeManager::GetOrCreate();
    }
    UIUserLv* lv = nullptr;
};

// SetInfo takes total experience and shows the part within the grade: 110 in grade 2 is 110 - 80 =
// 30 out of 200 - 80 = 120. Grade 0 is shown as grade 1.
TEST_F(GradeTest, GradeAndExperienceWithinIt) {
    lv->SetInfo(1, 40);
    EXPECT_EQ(lv->gradeText->text, "1");
    EXPECT_EQ(lv->expText->text, "40/80");
    EXPECT_FLOAT_EQ(lv->expGauge->fillAmount, 0.5f);
    lv->SetInfo(0, 0);
    EXPECT_EQ(lv->gradeText->text, "1");
    EXPECT_EQ(lv->expText->text, "0/80");
    lv->SetInfo(2, 110);
    EXPECT_EQ(lv->expText->text, "30/120");
    Profile()->userData.grade = 3;
    lv->SetInfo(3, 250);
    EXPECT_EQ(lv->expText->text, "50/MAX");
    EXPECT_FLOAT_EQ(lv->expGauge->fillAmount, 1);
}

// Grade 7 gives (7 - 1) / 5 = 1, the second badge, and (7 - 1) % 5 = 1, the second sub icon. Grade
// 12 gives block 2, beyond the two badges, so its row must follow the one for 7, which leaves
// badge2 in place.
TEST_F(GradeTest, BadgeByBlocksOfFiveGrades) {
    UIConfig* config = UIConfig::instance();
    config->gradeIcon = {"badge1", "badge2"};
    config->gradeSubIcon = {"sub1", "sub2", "sub3", "sub4", "sub5"};
    for (auto [grade, badge, sub] : {std::tuple{1, "badge1", "sub1"},
                                     {5, "badge1", "sub5"},
                                     {7, "badge2", "sub2"},
                                     {12, "badge2", "sub2"}}) {
        config->SetGradeIcon(lv->LevelGrade.get(), lv->LevelGradeSub.get(), grade);
        EXPECT_EQ(lv->LevelGrade->sprite, badge) << grade;  // past the last badge the previous one stays
        EXPECT_EQ(lv->LevelGradeSub->sprite, sub) << grade;
    }
}

// The gauge runs through total experience from 40 to 240. The profile already holds that end
// state, grade 3 with 240, before the animation starts.
TEST_F(GradeTest, GainFillsAcrossGradesInOneSecond) {
    Profile()->userData.grade = 3;
    Profile()->userData.exp = 240;
    int finished = 0;
    lv->ShowGetExp(1, 40, 200, [&] { ++finished; });
    EXPECT_EQ(lv->gradeText->text, "1");
    EXPECT_EQ(lv->expText->text, "40/80");
    Frames(18);  // 0.3 s: 40 + 60 crossed 80, the gauge starts again within grade 2
    EXPECT_EQ(lv->gradeText->text, "2");
    EXPECT_LT(lv->expGauge->fillAmount, 0.5f);
    Frames(48);  // the top grade is reached before the second is over
    EXPECT_EQ(lv->expText->text, "40/MAX");
    // After 66 frames, 1.1 seconds, the fill is complete but the callback has not run yet; it has
    // by frame 106.
    EXPECT_EQ(finished, 0);
    Frames(40);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(lv->gradeText->text, "3");

    // At the top grade already: the profile's values at once.
    lv->ShowGetExp(3, 240, 10, [&] { ++finished; });
    // No frame was stepped: the callback ran inside the call.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(lv->expText->text, "40/MAX");
}

}  // namespace

/*
 * Runs the match HUD from the game's UI template and checks what a player would see after each
 * call. The fixture loads a profile, instantiates the UI and starts play; tests then call the HUD
 * directly, step the world to let timers run out, and read node states, texts and pool sizes.
 * Bars, damage numbers, indicators and kill-feed lines come from pools, so many checks confirm
 * that what was lent comes back. Choices and pauses reach the match through hooks that the tests
 * fill in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/profile/UserDataManager.h"
#include "game/ui/UIConfig.h"
#include "game/ui/UIHPInfo.h"
#include "game/ui/UIIndicator.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlay.h"
#include "game/ui/UIPlayerRecord.h"
#include "game/ui/UIPlayerkillInfo.h"
#include "game/ui/UISelectSkillInfo.h"
#include "tests/support/FreshGame.h"

namespace {

// The game's own UI template with the HUD switched on, as a match start leaves it.
class UIPlayTest : public ::testing::Test {
protected:
    // The order matters: the in-memory settings are in place before the profile loads, and the
    // profile is loaded before the UI is created. InitPlay comes last because it needs the
    // finished UI.
    void SetUp() override {
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values["profileKey"] = "TestProfileKey_0123456789abcdefg";
        settings->values["exportKey"] = "TestExportKey_ABCDEFGHIJKLMNOPQR";
        engine::Settings::Use(std::move(settings));
        UserDataManager::GetOrCreate()->Load();
        engine::Node* root = engine::Instantiate("UI");
        ASSERT_NE(root, nullptr);
        ui = root->GetComponent<UIManager>();
        ASSERT_NE(ui, nullptr);
        hud = ui->GetPlayUI();
        ASSERT_NE(hud, nullptr);
        ui->InitPlay();
    }
    // The time scale is global and a pause sets it to 0. Restoring it here also covers a test that
    // ends early while paused, which would otherwise freeze the next one.
    void TearDown() override { engine::Time::SetTimeScale(1); }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::World::Get().Step(1.0f / 60);
    }
    // Adding a half rounds to the nearest frame, so a product such as 35.99 gives 36 steps instead
    // of being cut to 35.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // True only if the node and all its parents are on; an empty reference counts as not shown.
    static bool Shown(const engine::Ref<engine::Node>& n) { return n && n->activeInHierarchy(); }
    // Looks at each node's own switch and ignores its parents, so an element left on under a
    // hidden parent is still counted.
    template <class T>
    static int ActiveCount(const std::vector<engine::Ref<T>>& list) {
        int n = 0;
        for (const auto& r : list) n += r && r->node().activeSelf();
        return n;
    }
    // Kill-feed lines on show, by victim name.
    std::vector<std::string> FeedVictims() const {
        std::vector<std::string> names;
        // Names come out in slot order, which need not be the order of arrival once slots are
        // reused.
        for (const auto& line : hud->UIKillList)
            if (line->node().activeSelf()) names.push_back(line->killedUserName->text);
        return names;
    }

    FreshGame fresh;
    UIManager* ui = nullptr;
    UIPlay* hud = nullptr;
};

TEST_F(UIPlayTest, PoolsAreMadeOnceHiddenFromTheTemplates) {
    EXPECT_EQ(hud->HPUIList.size(), 50u);
    EXPECT_EQ(hud->HPUITextList.size(), 50u);
    EXPECT_EQ(hud->IndicatorList.size(), 50u);
    EXPECT_EQ(hud->IndicatorTextList.size(), 50u);
    EXPECT_EQ(hud->UIKillList.size(), 10u);
    EXPECT_EQ(hud->DamageUIBlueList.size(), 11u) << "the template's label and ten copies";
    EXPECT_EQ(hud->DamageUIRedList.size(), 11u);
    EXPECT_EQ(hud->selectSkillItem.size(), 3u);
    EXPECT_EQ(
        ActiveCount(hud->HPUIList) + ActiveCount(hud->HPUITextList) + ActiveCount(hud->DamageUIBlueList), 0);
    // The button's node is wrapped in a reference only so that Shown can take it.
    EXPECT_TRUE(Shown(engine::Ref<engine::Node>(&hud->Button_GamePause->node())));
    EXPECT_FALSE(Shown(hud->Pop_GamePause));
}

TEST_F(UIPlayTest, BarsAreLentUpToFiftyAndComeBackOnReleaseAndReset) {
    std::vector<UIHPInfo*> lent;
    for (int i = 0; i < 50; ++i) lent.push_back(hud->AllocHP());
    // Unlike the damage numbers, this pool does not grow: callers must expect a null bar when all
    // fifty are out.
    EXPECT_EQ(hud->AllocHP(), nullptr) << "at most fifty fighters hold a bar";
    EXPECT_TRUE(hud->HPUIList.empty());
    EXPECT_EQ(hud->HPUIAllocList.size(), 50u);

    // Switched on first, so that the check below proves that the release hides the bar.
    lent[3]->node().SetActive(true);
    hud->ReleaseHP(lent[3]);
    EXPECT_FALSE(lent[3]->node().activeSelf());
    ASSERT_EQ(hud->HPUIList.size(), 1u);
    hud->ReleaseHP(lent[3]);
    EXPECT_EQ(hud->HPUIList.size(), 1u) << "a bar given back twice is pooled once";
    // Only one bar is free at this point, so the pool has to hand out the same one.
    EXPECT_EQ(hud->AllocHP(), lent[3]);

    UIHPInfo* label = hud->AllocHPText();
    label->node().SetActive(true);
    lent[0]->node().SetActive(true);
    // At this point all fifty bars and one label are on loan and two of them are visible. The
    // reset has to take back and hide them without any release calls.
    hud->ResetPlayUI();
    EXPECT_EQ(hud->HPUIList.size(), 50u);
    EXPECT_EQ(hud->HPUITextList.size(), 50u);
    EXPECT_TRUE(hud->HPUIAllocList.empty());
    EXPECT_FALSE(label->node().activeSelf());
    EXPECT_FALSE(lent[0]->node().activeSelf());
}

TEST_F(UIPlayTest, BarColoursBySideAndValueInPercent) {
    UIHPInfo* bar = hud->AllocHP();
    bar->SetTeam(PlayerID::blue);
    EXPECT_EQ(bar->Fill->color, bar->blueTeam);
    // Only blue has its own colour; non-player fighters share the red side's.
    for (PlayerID other : {PlayerID::red, PlayerID::npc}) {
        bar->SetTeam(other);
        EXPECT_EQ(bar->Fill->color, bar->redTeam);
    }
    // The bar takes the percentage as it is, so 35 stays 35 and is not turned into 0.35.
    bar->SetHPInfo(35);
    EXPECT_FLOAT_EQ(bar->HPBar->value, 35);
    UIHPInfo* label = hud->AllocHPText();
    label->SetNickName("Bolt");
    EXPECT_EQ(label->nickName->text, "Bolt");
    label->SetGemAmount(7);
    EXPECT_EQ(label->gemAmount->text, "") << "the gem amount is not shown over a fighter";
    EXPECT_FALSE(label->gemIcon->node().activeSelf());
}

TEST_F(UIPlayTest, DamageNumbersTakeTheirColourPoolAndGrowOnlyWhenDry) {
    // The colours are read while the pools are full, because the blue list is emptied below and
    // front() needs an element.
    const engine::Color blue = hud->DamageUIBlueList.front()->color;
    const engine::Color red = hud->DamageUIRedList.front()->color;
    // If both sides had the same colour, the colour checks below could not tell the pools apart.
    ASSERT_NE(blue, red);
    hud->SetDamageUI(PlayerID::red, 12, {0, 3, 0});
    EXPECT_EQ(hud->DamageUIRedList.size(), 10u);
    EXPECT_EQ(hud->DamageUIBlueList.size(), 11u);
    // Ten of the eleven blue labels go out, leaving one. The values run from 40 to 49, and 50 and
    // 51 follow, so none can be confused with the red 12.
    for (int i = 0; i < 10; ++i) hud->SetDamageUI(PlayerID::blue, 40 + i, {1, 3, 0});
    EXPECT_EQ(hud->DamageUIBlueList.size(), 1u);
    hud->SetDamageUI(PlayerID::blue, 50, {1, 3, 0});
    EXPECT_TRUE(hud->DamageUIBlueList.empty())
        << "eleven numbers use the template's label and all ten copies";
    hud->SetDamageUI(PlayerID::blue, 51, {1, 3, 0});
    EXPECT_TRUE(hud->DamageUIBlueList.empty()) << "the twelfth is a new copy, handed out at once";

    std::vector<engine::ui::Text*> onShow;
    // Labels on loan are in neither list, so they are found as active children of the node that
    // holds them.
    engine::Node* base = hud->Damage_Base.get();
    for (int i = 0; i < base->childCount(); ++i)
        if (auto* t = base->child(i)->GetComponent<engine::ui::Text>(); t && t->node().activeSelf())
            onShow.push_back(t);
    // One red number and twelve blue ones: the eleven pooled labels plus the extra copy.
    ASSERT_EQ(onShow.size(), 13u);
    int redShown = 0;
    for (auto* t : onShow) {
        if (t->text == "12") {
            EXPECT_EQ(t->color, red);
            ++redShown;
        } else {
            EXPECT_EQ(t->color, blue) << t->text;
        }
    }
    EXPECT_EQ(redShown, 1);

    // Long enough for the numbers to finish. The blue pool ends with 12 because the extra copy is
    // kept for reuse, while red is back at 11.
    Seconds(0.6f);
    EXPECT_EQ(hud->DamageUIBlueList.size(), 12u) << "every number went back to its own pool";
    EXPECT_EQ(hud->DamageUIRedList.size(), 11u);
    EXPECT_EQ(ActiveCount(hud->DamageUIBlueList) + ActiveCount(hud->DamageUIRedList), 0);
}

TEST_F(UIPlayTest, DamageNumbersAndBannersAreSkippedWhileTheHudIsOff) {
    hud->node().SetActive(false);
    hud->SetDamageUI(PlayerID::blue, 5, {0, 0, 0});
    hud->SetHit();
    hud->SetKillInfo("A", "B");
    // A full pool shows that no label was taken, so none can stay on loan while the HUD is off.
    EXPECT_EQ(hud->DamageUIBlueList.size(), 11u);
    EXPECT_FALSE(hud->HitMessage->activeSelf());
    EXPECT_TRUE(FeedVictims().empty());
}

TEST_F(UIPlayTest, KillFeedLinesLeaveTwoSecondsAfterTheyCameAndTheEleventhIsDropped) {
    hud->SetKillInfo("Ace", "First");
    Seconds(1);
    hud->SetKillInfo("Ace", "Second");
    EXPECT_EQ(FeedVictims(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(hud->UIKillList[0]->killUserName->text, "Ace");
    // This is 2.05 s after the first line and 1.05 s after the second, so only the first is due to
    // leave.
    Seconds(1.05f);
    EXPECT_EQ(FeedVictims(), (std::vector<std::string>{"Second"}));
    Seconds(1);
    EXPECT_TRUE(FeedVictims().empty());
    // With the feed empty, the index is back at the first slot.
    EXPECT_EQ(hud->currentUISkillIndex, 0);

    // All eleven arrive in the same frame, so no slot can free up in between: V0 to V9 fill the
    // ten slots and V10 finds none.
    for (int i = 0; i < 11; ++i) hud->SetKillInfo("Ace", "V" + std::to_string(i));
    const std::vector<std::string> shown = FeedVictims();
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "V10"), 0) << "the eleventh line is not shown";
    Seconds(2.1f);
    hud->SetKillInfo("Ace", "Later");
    EXPECT_EQ(FeedVictims(), (std::vector<std::string>{"Later"})) << "the slots are free again";
}

TEST_F(UIPlayTest, CountDownLabels) {
    struct Case {
        int step;
        bool ready, start;
    };
    // Puts a label up before the loop, so that the cases test switching and not just a first
    // showing.
    hud->SetReady(1);
    // Steps 1 and 7 show the ready label, 2 and 0 the start label, and 3 neither. Ending on 1
    // shows that a label comes back after both were hidden.
    for (Case c : {Case{7, true, false}, Case{2, false, true}, Case{0, false, true}, Case{3, false, false},
                   Case{1, true, false}}) {
        hud->SetReady(c.step);
        EXPECT_EQ(hud->readyText->activeSelf(), c.ready) << c.step;
        EXPECT_EQ(hud->readyStart->activeSelf(), c.start) << c.step;
    }
}

TEST_F(UIPlayTest, ABannerShownAgainKeepsItsFirstTimer) {
    hud->SetHit();
    Seconds(1);
    hud->SetHit();
    // Now 1.55 s after the first hit but only 0.55 s after the second. A restarted timer would
    // still keep the banner up.
    Seconds(0.55f);
    EXPECT_FALSE(hud->HitMessage->activeSelf()) << "the first banner's timer hides it";

    hud->SetHPAlert();
    Seconds(0.4f);
    hud->SetHPAlert();
    // The alert works the other way round from the hit banner. At 0.7 s in all, only 0.3 s have
    // passed since the second hurt, so the flash is still on; 0.25 s later it is over.
    Seconds(0.3f);
    EXPECT_TRUE(hud->hpAlert->activeSelf()) << "a new hurt restarts the flash";
    Seconds(0.25f);
    EXPECT_FALSE(hud->hpAlert->activeSelf());
}

TEST_F(UIPlayTest, CountersAndKillBanner) {
    hud->SetKillCount(4);
    hud->SetAliveCount(7);
    hud->SetPlayLv(3);
    hud->SetPlayExpGauge(0.25f);
    EXPECT_TRUE(hud->KillCount->activeSelf());
    EXPECT_EQ(hud->KillCountText->text, "4");
    EXPECT_TRUE(hud->AliveInfo->activeSelf());
    EXPECT_EQ(hud->AliveCount->text, "7");
    EXPECT_EQ(hud->playLevel->text, "Lv 3");
    EXPECT_FLOAT_EQ(hud->playExpGauge->value, 0.25f);
    // The killer is passed first and the victim second, but the sentence puts the victim first.
    hud->SetKillUserInfo("Me", "Rival");
    EXPECT_EQ(hud->killMessage->text, "Rival has slain by Me");
    Seconds(2.05f);
    EXPECT_FALSE(hud->killMessage->node().activeSelf());
    hud->ReadyGameResult();
    EXPECT_FALSE(hud->AliveInfo->activeSelf());
}

TEST_F(UIPlayTest, GameTimeReadsMinutesAndSecondsThenPlainSecondsInTheWarningColour) {
    struct Case {
        float remain;
        const char* text;
        bool warning;
    };
    // Fractions are cut off, not rounded: 125.7 becomes 125 s, or 2 x 60 + 5. The format and
    // colour change together once the whole seconds drop to 10, so 11 still reads 00:11 while 10.9
    // reads 10.
    for (Case c : {Case{125.7f, "02:05", false}, Case{60, "01:00", false}, Case{11, "00:11", false},
                   Case{10.9f, "10", true}, Case{0, "0", true}}) {
        hud->SetGameTime(c.remain);
        EXPECT_EQ(hud->gameTimeText->text, c.text) << c.remain;
        EXPECT_EQ(hud->gameTimeText->color, c.warning ? hud->gameTimeWarningColor : hud->gameTimeNormalColor)
            << c.remain;
    }
}

TEST_F(UIPlayTest, SkillCardsFlickerThroughTheRouletteAndStopOnTheirSkill) {
    // Replaces the random pick with a fixed sequence so that the flicker can be predicted. It has
    // to be set before the cards are shown, because the first name appears at once.
    hud->randomSkills = [](int count) {
        EXPECT_EQ(count, 3);
        return std::vector<SkillType>{SkillType::poison, SkillType::explosion, SkillType::moveSpeed};
    };
    hud->ShowSelectSkills({SkillType::weaponSpeed, SkillType::increaseMaxHP, SkillType::reloadSpeed});
    EXPECT_TRUE(hud->IsShowSelectSkill());
    EXPECT_TRUE(hud->selectSkills->activeSelf());
    // The middle card starts on the first roulette entry, not the second, so the flicker does not
    // begin at the card's own position.
    UISelectSkillInfo* card = hud->selectSkillItem[1].get();
    // No tables are loaded here, so a card shows the skill's own name.
    EXPECT_EQ(card->skillName->text, "poison");
    // Seven frames are about 0.12 s, enough for one change of name. The further 0.3 s ends the
    // roulette, and the card settles on the second skill offered, matching its place in the row.
    Frames(7);
    EXPECT_EQ(card->skillName->text, "explosion");
    Seconds(0.3f);
    EXPECT_EQ(card->skillName->text, "increaseMaxHP");
    EXPECT_EQ(card->skill, SkillType::increaseMaxHP);
    EXPECT_EQ(hud->selectSkillItem[2]->skillName->text, "reloadSpeed");
}

TEST_F(UIPlayTest, PressingACardClosesThePanelAndHandsTheSkillOverThenTheQueuedOfferFollows) {
    // The fighter keeps later offers while one is on show and hands the next over once a skill
    // is taken, as the match's hook does.
    std::vector<std::vector<SkillType>> queued{
        {SkillType::poison, SkillType::explosion, SkillType::weaponCount}};
    std::vector<SkillType> taken;
    // This hook runs inside the button click and may open the panel again. The HUD must therefore
    // close the panel before calling it; closing afterwards would hide the offer just shown.
    hud->onSelectSkill = [&](SkillType skill) {
        taken.push_back(skill);
        if (queued.empty()) return;
        // The offer is shown before it is erased, since erasing first would destroy the list being
        // passed.
        hud->ShowSelectSkills(queued.front());
        queued.erase(queued.begin());
    };
    hud->ShowSelectSkills({SkillType::weaponSpeed, SkillType::increaseMaxHP, SkillType::reloadSpeed});
    // Gives the roulette time to stop, so that the card pressed already stands on its final skill.
    Seconds(0.4f);
    // The click handlers are called directly, so no pointer position or layout is involved.
    for (auto& cb : hud->selectSkillItem[2]->button->onClick) cb();
    EXPECT_EQ(taken, (std::vector<SkillType>{SkillType::reloadSpeed}));
    EXPECT_TRUE(hud->selectSkills->activeSelf()) << "the queued offer is on show";
    Seconds(0.4f);
    EXPECT_EQ(hud->selectSkillItem[0]->skillName->text, "poison");
    // The queue is empty by now, so the hook returns early and nothing reopens the panel.
    for (auto& cb : hud->selectSkillItem[0]->button->onClick) cb();
    EXPECT_EQ(taken.back(), SkillType::poison);
    EXPECT_FALSE(hud->IsShowSelectSkill());
    EXPECT_FALSE(hud->selectSkills->activeSelf());
}

TEST_F(UIPlayTest, PauseFreezesTheMatchAndTheBackKeyOrTheButtonResumes) {
    std::vector<bool> flags;
    hud->onGamePause = [&](bool p) { flags.push_back(p); };
    hud->SetHit();
    for (auto& cb : hud->Button_GamePause->onClick) cb();
    EXPECT_TRUE(hud->IsGamePause());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(hud->Pop_GamePause->activeSelf());
    EXPECT_FALSE(hud->Button_GamePause->node().activeSelf());
    // Three seconds of steps are more than the banner's lifetime, but at time scale 0 they add no
    // game time.
    Seconds(3);
    EXPECT_TRUE(hud->HitMessage->activeSelf()) << "banners wait on game time while paused";

    EXPECT_TRUE(ui->GoToBack()) << "the back key with no popup open closes the panel";
    EXPECT_FALSE(hud->IsGamePause());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(hud->Pop_GamePause->activeSelf());
    // The banner's timer picks up again after the pause and now runs out.
    Seconds(1.6f);
    EXPECT_FALSE(hud->HitMessage->activeSelf());

    // With nothing open, the same back key opens the pause, so it works as a toggle during a
    // match.
    EXPECT_TRUE(ui->GoToBack());
    EXPECT_TRUE(hud->IsGamePause());
    for (auto& cb : hud->buttonPauseContinue->onClick) cb();
    EXPECT_FALSE(hud->IsGamePause());
    // Two pauses and two resumes, by button and by back key, and each change is reported exactly
    // once.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false}));
}

TEST_F(UIPlayTest, BackgroundOpensThePauseOnlyWhenAllowed) {
    // With the flag off, going to the background leaves the match running, so the pause panel does
    // not open over the offer.
    hud->SetGamePauseFlag(false);  // a respawn offer is open
    hud->OnApplicationPause(true);
    EXPECT_FALSE(hud->IsGamePause());
    hud->SetGamePauseFlag(true);
    hud->OnApplicationPause(true);
    EXPECT_TRUE(hud->IsGamePause());
    // Called while still paused, so starting play has to clear both the pause state and the global
    // time scale.
    hud->InitPlay();
    EXPECT_FALSE(hud->IsGamePause()) << "a new match never starts frozen";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(UIPlayTest, HomeLeavesTheMatchUnfrozen) {
    int left = 0;
    hud->onHome = [&] { ++left; };
    // Pausing first sets the time scale to 0; leaving for home has to undo that, or whatever
    // follows would stand still.
    hud->OnGamePause();
    for (auto& cb : hud->buttonPauseHome->onClick) cb();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(UIPlayTest, ScoreLineRanks) {
    engine::Node* line = engine::Node::Create("Line", &hud->node());
    auto* record = line->AddComponent<UIPlayerRecord>();
    // The record is built by hand rather than from the template, so each text field gets its own
    // child node and is wired up below.
    auto text = [&](const char* name) {
        engine::Node* n = engine::Node::Create(name, line);
        return n->AddComponent<engine::ui::Text>();
    };
    record->rankText = text("Rank");
    record->userName = text("Name");
    record->gemText = text("Gem");
    record->killText = text("Kill");
    record->rankIcon = engine::Node::Create("Icon", line)->AddComponent<engine::ui::Image>();
    UIConfig::GetOrCreate()->playRankIcon = {"rank_1", "rank_2", "rank_3"};
    struct Case {
        int rank;
        const char* text;
        bool medal;
    };
    // Rank n takes icon n - 1, so the three icons cover ranks 1 to 3. Rank 4 keeps its number but
    // has no medal, and -1 is written as a dash.
    for (Case c : {Case{-1, "-", false}, Case{1, "1", true}, Case{3, "3", true}, Case{4, "4", false}}) {
        record->SetRankInfo(c.rank, "Zed", 9, 2);
        EXPECT_EQ(record->rankText->text, c.text);
        EXPECT_EQ(record->rankIcon->node().activeSelf(), c.medal) << c.rank;
        // The sprite is compared only where a medal shows, since the other ranks have no icon to
        // expect.
        if (c.medal) {
            EXPECT_EQ(record->rankIcon->sprite, "rank_" + std::to_string(c.rank));
        }
    }
    EXPECT_EQ(record->gemText->text, "9");
    EXPECT_EQ(record->killText->text, "2");
}

}  // namespace

namespace {

// The operations no match rule calls yet, ready for the rule that will.
TEST_F(UIPlayTest, KilledBannerNamesTheKillerWithPortraitAndLevelForThreeSeconds) {
    hud->SetKilledUserInfo("Rival", 4, 7);
    ASSERT_TRUE(hud->killedMessage->activeSelf());
    auto* text = hud->killedMessage->GetComponentInChildren<engine::ui::Text>(true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "You were killed by Rival");
    EXPECT_EQ(hud->killUserImg->sprite, "portrait_4");
    EXPECT_EQ(hud->killUserLv->text, "7");
    // Checked on both sides of the three seconds, at 2.9 and then 3.05, so a banner that leaves
    // too early fails as well as one that stays.
    Seconds(2.9f);
    EXPECT_TRUE(hud->killedMessage->activeSelf());
    Seconds(0.15f);
    EXPECT_FALSE(hud->killedMessage->activeSelf());
}

TEST_F(UIPlayTest, IndicatorsArePlacedNumberedAndHidden) {
    ASSERT_EQ(hud->IndicatorList.size(), 50u);
    ASSERT_EQ(hud->IndicatorTextList.size(), 50u);
    hud->SetIndicator(3, 12, {0.2f, 0.5f, 10});
    hud->SetIndicator(4, 5, {0.8f, 0.5f, 10});
    // Valid slots are 0 to 49. The two calls just outside that range must be ignored, which is why
    // the count below stays at two.
    hud->SetIndicator(-1, 9, {0.5f, 0.5f, 10});
    hud->SetIndicator(50, 9, {0.5f, 0.5f, 10});
    EXPECT_EQ(ActiveCount(hud->IndicatorList), 2);
    EXPECT_EQ(ActiveCount(hud->IndicatorTextList), 2);
    EXPECT_EQ(hud->IndicatorTextList[3]->gemAmount->text, "12");
    EXPECT_EQ(hud->IndicatorTextList[4]->gemAmount->text, "5");
    // The viewport x values are 0.2 and 0.8, so slot 3 has to end up left of slot 4.
    EXPECT_LT(hud->IndicatorList[3]->node().position().x, hud->IndicatorList[4]->node().position().x)
        << "each pair sits at its own viewport point";
    hud->HideIndicator();
    EXPECT_EQ(ActiveCount(hud->IndicatorList), 0);
    EXPECT_EQ(ActiveCount(hud->IndicatorTextList), 0);
}

TEST_F(UIPlayTest, AimGuideScalesColoursAndFollowsOnlyWhileShown) {
    hud->SetAimGuideUI("UI/Aim/NoSuchPicture", 1.5f);
    EXPECT_FLOAT_EQ(hud->AimGuide->node().localScale().x, 1.5f);
    EXPECT_FLOAT_EQ(hud->AimGuide->node().localScale().y, 1.5f);
    // A default-constructed config supplies the expected colours, so this holds as long as the
    // running config keeps its defaults.
    const UIConfig defaults;
    hud->SetAimGuideColor(true);
    EXPECT_EQ(hud->AimGuideImg->color, defaults.aimEnableColor);
    hud->SetAimGuideColor(false);
    EXPECT_EQ(hud->AimGuideImg->color, defaults.aimDisableColor);

    hud->SetAimGuideEnable(false);
    // The angle is noted while the guide is off, to prove that the next call changes nothing. The
    // same call with the guide on then turns it 40 degrees about z.
    const engine::Vec3 before = hud->AimGuide->node().localEulerAngles();
    hud->SetAimGuidePos({1, 0, 1}, 40);
    EXPECT_EQ(hud->AimGuide->node().localEulerAngles(), before) << "a hidden guide stays where it was";
    hud->SetAimGuideEnable(true);
    hud->SetAimGuidePos({1, 0, 1}, 40);
    EXPECT_NEAR(hud->AimGuide->node().localEulerAngles().z, 40, 0.01);
}

TEST_F(UIPlayTest, TownLabelsShowAndSitAtTheirScreenPoints) {
    // Brings the alive counter up first, so that the town view has something to hide.
    hud->SetAliveCount(3);
    hud->ShowTownUI(true);
    EXPECT_TRUE(hud->TownUI->activeSelf());
    EXPECT_FALSE(hud->AliveInfo->activeSelf()) << "nobody to count in the town";
    hud->SetTownUIPosition({200, 300, 0}, {900, 300, 0});
    const engine::Vec3 healer = hud->HealerInfo->node().position();
    const engine::Vec3 ability = hud->AbilityInfo->node().position();
    EXPECT_LT(healer.x, ability.x);
    EXPECT_NEAR(healer.y, ability.y, 0.01);
    // A house near the top of the view: its label is held on screen, not cut by the edge.
    const float h = static_cast<float>(engine::Screen::height());
    // Both heights, 0.94 of the screen and 40 above its top, are pulled back to the same limit, so
    // the label must land on the same spot both times.
    hud->SetTownUIPosition({200, h * 0.94f, 0}, {900, h * 0.5f, 0});
    const engine::Vec3 edge = hud->HealerInfo->node().position();
    hud->SetTownUIPosition({200, h + 40, 0}, {900, h * 0.5f, 0});
    EXPECT_LT(glm::length(hud->HealerInfo->node().position() - edge), 1e-3f);
    hud->ShowTownUI(false);
    EXPECT_FALSE(hud->TownUI->activeSelf());
}

TEST_F(UIPlayTest, ChosenSkillIsAnnouncedForTwoSeconds) {
    hud->ShowSelectSkillInfo(3, "Faster feet");
    ASSERT_TRUE(hud->selectSkillResult->activeSelf());
    EXPECT_EQ(hud->selectSkillInfo->text, "Faster feet");
    // Still up at 1.9 s and gone at 2.05 s, which brackets the two seconds.
    Seconds(1.9f);
    EXPECT_TRUE(hud->selectSkillResult->activeSelf());
    Seconds(0.15f);
    EXPECT_FALSE(hud->selectSkillResult->activeSelf());
}

}  // namespace

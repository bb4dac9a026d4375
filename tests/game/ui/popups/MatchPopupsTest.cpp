/*
 * Runs the match popups through whole player visits: open one through UIPopupManager, press its
 * buttons or let frames pass, then compare what it shows, answers and logs. Answers from the
 * respawn and town offers go through Record() into one shared list, so their order and number are
 * checked as well as their values. A video's outcome is set before the press that starts it, and
 * the result is read only after enough frames have passed for the ad to report back. Rewards are
 * checked against the profile, and ad events against the in-memory analytics sink.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"
#include "engine/services/Analytics.h"
#include "engine/services/SponsoredVideo.h"
#include "game/services/AdManager.h"
#include "game/services/FBInit.h"
#include "game/services/VantorAppLovin.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_GetCharacter.h"
#include "game/ui/UIPopup_LevelUp.h"
#include "game/ui/UIPopup_LevelUpCharacter.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"
#include "game/ui/UIScrollItem_ResultCharacter.h"

namespace {
using engine::SponsoredVideo;
using Outcome = SponsoredVideo::Outcome;

// The match popups as the game builds them (the shipped templates) on a popup layer, with both
// ad networks over the local provider answering on the next frame.
class MatchPopupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The in-memory settings go in before AdManager and VantorAppLovin are initialized below,
        // so the keys and unit ids are already there when the ad services start.
        auto settings = std::make_unique<engine::MemorySettings>();
        settings->values = {{"profileKey", "TestProfileKey_0123456789abcdefg"},
                            {"exportKey", "TestExportKey_ABCDEFGHIJKLMNOPQR"},
                            {"appLovinSdkKey", "k"},
                            {"appLovinInterstitialAdUnitId", "a"},
                            {"appLovinRewardedAdUnitId", "b"},
                            {"admobInterstitialAdUnitId", "c"},
                            {"admobRewardedAdUnitId", "d"},
                            {"adInstant", "true"}};
        engine::Settings::Use(std::move(settings));

        engine::Node* root = Canvas("UI");
        ui = root->AddComponent<UIManager>();
        engine::Node* layer = Widget("Popup", root);
        popups = layer->AddComponent<UIPopupManager>();
        ui->UI_Popup = popups;
        popups->PopupBG = Widget("PopupBG", layer);
        popups->Popup_Respawn = engine::Instantiate("Popup_Respawn", layer);
        popups->Popup_RewardAds = engine::Instantiate("Popup_RewardAds", layer);
        popups->Pop_StageNextStep = engine::Instantiate("Pop_StageNextStep", layer);
        popups->Pop_GameResult = engine::Instantiate("Pop_GameResult", layer);
        popups->Pop_LevelUp = engine::Instantiate("Pop_LevelUp", layer);
        popups->Popup_GetCharacter = engine::Instantiate("Popup_GetCharacter", layer);
        popups->Popup_CharacterLvUpInfo = engine::Instantiate("Popup_CharacterLvUpInfo", layer);
        // A bare widget is enough here, because the tests only ask whether the loading cover is
        // active.
        popups->Pop_Loading = Widget("Pop_Loading", layer);
        // A fatal failure in SetUp keeps the test body from running, so a missing template is
        // reported here once and not as a null pointer later in each test.
        for (auto* slot : {&popups->Popup_Respawn, &popups->Popup_RewardAds, &popups->Pop_StageNextStep,
                           &popups->Pop_GameResult, &popups->Pop_LevelUp, &popups->Popup_GetCharacter,
                           &popups->Popup_CharacterLvUpInfo})
            ASSERT_TRUE(*slot) << "a popup template did not load";
        // Runs once the slots are filled, so the manager starts with the full set of popups.
        popups->Init();

        FBInit::GetOrCreate()->InitFB();
        AdManager::GetOrCreate()->Init();
        VantorAppLovin::GetOrCreate()->Initialize();
        Frames(2);  // the first ads have loaded
    }

    // Fetches the popup's script from the node in its slot, so a test can read its fields or call
    // a handler that has no button to press.
    template <class T>
    T* Popup(const engine::Ref<engine::Node>& slot) {
        return slot->GetComponent<T>();
    }
    // Turns seconds into whole frames at 60 a second. The added 0.5 rounds to the nearest frame:
    // 1.4f * 60 may land just under 84, and plain truncation would then step 83.
    static void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
    // Copies the names of the events logged so far, oldest first. The cast is unchecked, so the
    // sink in use has to be a MemoryAnalyticsSink.
    static std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (auto& e : static_cast<engine::MemoryAnalyticsSink&>(engine::Analytics::Sink()).events)
            names.push_back(e.name);
        return names;
    }
    static bool Logged(const std::string& name) {
        auto names = Events();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    bool Open(const engine::Ref<engine::Node>& slot) const { return popups->IsOpen(slot.get()); }
    bool Loading() const { return popups->Pop_Loading->activeSelf(); }
    // Makes the callback handed to an offer. Each call appends to answers, so an offer that
    // answers twice shows up as an extra entry and does not overwrite the first.
    std::function<void(int)> Record() {
        return [this](int r) { answers.push_back(r); };
    }
    // Presses a button by its path in the template, which also proves that the path exists and
    // that the button is wired to its handler. The asserts leave only this helper: the calling
    // test goes on after a wrong path, with a failure recorded.
    static void Press(engine::Node* root, const char* path) {
        engine::Node* n = root->Find(path);
        ASSERT_TRUE(n) << path;
        auto* button = n->GetComponent<engine::ui::Button>();
        ASSERT_TRUE(button) << path;
        button->Press();
    }

    UIManager* ui = nullptr;
    UIPopupManager* popups = nullptr;
    // The answers in order of arrival: 1 for a watched video, 0 for a failed or closed video or a
    // gauge that ran out, -1 for an offer declined.
    std::vector<int> answers;
};

// --- Respawn offer

TEST_F(MatchPopupTest, RespawnVideoOutcomesAnswerOnceAndPauseTheRivalsMeanwhile) {
    // Plays the same offer three times, once for each outcome. Only a rewarded video closes the
    // popup by itself; after the other two the player still has it open and the test cancels it.
    struct Case {
        Outcome outcome;
        int answer;
        bool stillOpen;
    };
    for (Case c : {Case{Outcome::rewarded, 1, false}, Case{Outcome::closed, 0, true},
                   Case{Outcome::failed, 0, true}}) {
        answers.clear();
        auto before = Events();
        // Events pile up over the three rounds, so the finish events are counted before and after
        // and only the difference is judged.
        auto finishes = std::count(before.begin(), before.end(), "Ads_RespawnFinish");
        std::vector<bool> pauses;
        popups->OpenPopup_Respawn(1, 0, Record());
        auto* respawn = Popup<UIPopup_Respawn>(popups->Popup_Respawn);
        // Set again in each round, because pauses is a new local vector every time and the popup
        // itself is reused.
        respawn->onAICharacterPause = [&](bool p) { pauses.push_back(p); };
        EXPECT_TRUE(respawn->typeADS->activeSelf());
        EXPECT_FALSE(respawn->typeGem->activeSelf());
        SponsoredVideo::SetNextOutcome(c.outcome);
        Press(popups->Popup_Respawn.get(), "Panel/TypeADS/Respawn");
        EXPECT_TRUE(Loading());
        // The rivals are paused by the press itself, before the video has given any result, and
        // the matching false comes with the outcome.
        EXPECT_EQ(pauses, std::vector<bool>{true});
        Seconds(0.5f);
        EXPECT_EQ(answers, std::vector<int>{c.answer}) << static_cast<int>(c.outcome);
        EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
        EXPECT_FALSE(Loading());
        EXPECT_EQ(Open(popups->Popup_Respawn), c.stillOpen);
        auto names = Events();
        // Just the rewarded round adds a finish event; a closed or failed video adds none.
        EXPECT_EQ(std::count(names.begin(), names.end(), "Ads_RespawnFinish") - finishes,
                  c.answer == 1 ? 1 : 0);
        // The gauge stopped with the press: a failed video does not time out into a second answer.
        Seconds(3.5f);
        EXPECT_EQ(answers.size(), 1u);
        // What the cancel itself answers does not matter here: the size was checked just before,
        // and the next round clears the list.
        if (c.stillOpen) Popup<UIPopup_Respawn>(popups->Popup_Respawn)->OnCancel();
        EXPECT_FALSE(Open(popups->Popup_Respawn));
    }
    EXPECT_TRUE(Logged("Ads_RespawnStart"));
}

// The gauge lasts three seconds of scaled time. The frames add up to 1.5 + 1.4 = 2.9 seconds
// without an answer, then 3.1 with one; the five paused seconds in between count for nothing.
TEST_F(MatchPopupTest, RespawnGaugeRunsOutAfterThreeSecondsOfGameTimeUntouched) {
    popups->OpenPopup_Respawn(1, 0, Record());
    auto* respawn = Popup<UIPopup_Respawn>(popups->Popup_Respawn);
    Seconds(1.5f);
    // Half of the three seconds is gone, so the gauge stands near 0.5. The tolerance of 0.02 is a
    // little over three frames of a 180-frame run.
    EXPECT_NEAR(respawn->waitGauge->value, 0.5f, 0.02f);
    // A paused match holds the gauge.
    engine::Time::SetTimeScale(0);
    Seconds(5);
    EXPECT_TRUE(answers.empty());
    engine::Time::SetTimeScale(1);
    Seconds(1.4f);
    EXPECT_TRUE(answers.empty());
    Seconds(0.2f);
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_FALSE(Open(popups->Popup_Respawn));
}

// Three visits share one answer list. The single -1 from the first must still be all there is
// after the other two, which shows that neither of them answers.
TEST_F(MatchPopupTest, RespawnDeclinedOrClosedByTheMatch) {
    popups->OpenPopup_Respawn(1, 0, Record());
    Press(popups->Popup_Respawn.get(), "Panel/GiveUp");
    EXPECT_EQ(answers, std::vector<int>{-1});
    EXPECT_FALSE(Open(popups->Popup_Respawn));

    // The step ended meanwhile: the match closes the offer and nobody is answered, ever.
    popups->OpenPopup_Respawn(1, 0, Record());
    popups->ClosePopup_Respawn();
    // Four seconds outlast the three-second gauge, so a gauge still running after the close would
    // have added a 0 by now.
    Seconds(4);
    EXPECT_EQ(answers, std::vector<int>{-1});

    // The gem form shows its price and has no OK action.
    popups->OpenPopup_Respawn(2, 30, Record());
    auto* respawn = Popup<UIPopup_Respawn>(popups->Popup_Respawn);
    EXPECT_TRUE(respawn->typeGem->activeSelf());
    EXPECT_EQ(respawn->gemAmount->text, "30");
    respawn->OnOK();
    // The gem form is not timed either: after four seconds it is still open and has answered
    // nothing.
    Seconds(4);
    EXPECT_EQ(answers, std::vector<int>{-1});
    EXPECT_TRUE(Open(popups->Popup_Respawn));
}

// --- Town offers

TEST_F(MatchPopupTest, TownOfferTextsAndAFailedVideoThatIsTriedAgain) {
    // Puts the two offer texts into the table: type 1 reads word 3001 and type 2 reads word 3002.
    // Only the English slot is filled.
    for (int code : {3001, 3002}) {
        LanguageData word;
        word.ID = code;
        word.Data[static_cast<size_t>(LanguageType::ENG)] = {"word " + std::to_string(code), 30};
        TableManager::GetOrCreate()->LanguageList.TryAdd(code, std::make_shared<const LanguageData>(word));
    }
    popups->OpenPopup_RewardAds(2, Record());
    auto* offer = Popup<UIPopup_RewardAds>(popups->Popup_RewardAds);
    EXPECT_EQ(offer->rewardDesc->text, "word 3002");
    EXPECT_TRUE(offer->iconAbility->activeSelf());
    EXPECT_FALSE(offer->iconHeal->activeSelf());

    // Applies to the next video only. The second press below sets no outcome and is rewarded.
    SponsoredVideo::SetNextOutcome(Outcome::failed);
    Press(popups->Popup_RewardAds.get(), "Panel/Watch");
    Seconds(0.5f);
    EXPECT_EQ(answers, std::vector<int>{0});
    EXPECT_TRUE(Open(popups->Popup_RewardAds)) << "a failed video leaves the offer open";
    EXPECT_FALSE(Loading());
    Press(popups->Popup_RewardAds.get(), "Panel/Watch");
    Seconds(0.5f);
    // The callback has to survive the failed try. If it were dropped after the first answer, the
    // list would stay at {0} although the player watched the second video.
    EXPECT_EQ(answers, (std::vector<int>{0, 1})) << "the second try is heard too";
    EXPECT_FALSE(Open(popups->Popup_RewardAds));
    auto& events = static_cast<engine::MemoryAnalyticsSink&>(engine::Analytics::Sink()).events;
    ASSERT_FALSE(events.empty());
    // Read before the next offer opens, while the finish event is still the last one logged. Its
    // Type is the offer type given to OpenPopup_RewardAds, as text.
    EXPECT_EQ(events.back().name, "Ads_RewardFinish");
    EXPECT_EQ(events.back().parameters.at("Type"), "2");

    // The healer's word; a missing word leaves the text as it was.
    popups->OpenPopup_RewardAds(1, Record());
    EXPECT_EQ(offer->rewardDesc->text, "word 3001");
    offer->OnCancel();
    EXPECT_EQ(answers.back(), -1);
    offer->rewardDesc->SetText("kept");
    // Emptying the table makes the lookup of 3001 fail, and the marker text set just before shows
    // that the popup then leaves the label alone.
    TableManager::GetOrCreate()->LanguageList = {};
    popups->OpenPopup_RewardAds(1, Record());
    EXPECT_EQ(offer->rewardDesc->text, "kept");
}

// --- Between steps

TEST_F(MatchPopupTest, StepPopupShowsClearedStepsTheArrowAndOnlyTheStagesSteps) {
    int runs = 0;
    auto* next = Popup<UIPopupStageNextStep>(popups->Pop_StageNextStep);
    next->onRunNextStep = [&] { ++runs; };
    popups->OpenPopup_StageNextStep(3, 4);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(next->stageClear[i]->activeSelf(), i < 2);
        EXPECT_EQ(next->stageReady[i]->activeSelf(), i >= 2);
        EXPECT_EQ(next->arrowIcon[i]->activeSelf(), i == 2);
        EXPECT_EQ(next->stageReady[i]->parent()->activeSelf(), i < 4) << "a stage of four steps shows four";
    }
    EXPECT_FALSE(next->buttonNext->activeSelf());
    // The next button comes one second after opening: still hidden at 0.9 seconds, there at 1.1. A
    // press closes the popup and runs the step once.
    Seconds(0.9f);
    EXPECT_FALSE(next->buttonNext->activeSelf());
    Seconds(0.2f);
    ASSERT_TRUE(next->buttonNext->activeSelf());
    Press(popups->Pop_StageNextStep.get(), "Panel/Next");
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(Open(popups->Pop_StageNextStep));
}

// --- Result of a run

TEST_F(MatchPopupTest, ResultRankSuffixes) {
    const std::pair<int, const char*> cases[] = {{1, "st"}, {2, "nd"}, {3, "rd"}, {4, ""},
                                                 {11, ""},  {12, ""},  {13, ""},  {21, ""}};
    for (auto [rank, suffix] : cases) EXPECT_EQ(UIPopupGameResult::RankPostFix(rank), suffix) << rank;
}

// Follows one result from opening to exit, with the double offer tried too early, closed early,
// watched, and tried once more. Only the watched video may change the profile.
TEST_F(MatchPopupTest, ResultShowsTheRunAndDoublesGoldAndKeysForAWatchedVideoOnlyOnce) {
    GameResultInfo info;
    info.rank = 2, info.killCount = 3, info.gold = 70, info.keyAmount = 1, info.exp = 0;
    info.prevGrade = Profile()->GetGrade();
    // The payout is checked as a difference from these values, so the test does not depend on what
    // a new profile starts with.
    int gold = Profile()->GetGold(), keys = Profile()->GetKey();
    popups->OpenPopup_GameResult(info);
    auto* result = Popup<UIPopupGameResult>(popups->Pop_GameResult);
    EXPECT_EQ(result->mykillRank->text, "2");
    EXPECT_EQ(result->mykillRankPostFix->text, "nd");
    EXPECT_EQ(result->killCount->text, "3");
    EXPECT_EQ(result->goldAmount->text, "70");
    EXPECT_EQ(result->keyAmount->text, "1");
    EXPECT_EQ(result->expAmount->text, "0");
    EXPECT_TRUE(result->buttonGetDouble->activeSelf());
    EXPECT_FALSE(result->buttonExit->activeSelf());

    // Too early: the offer opens half a second after the popup.
    Seconds(0.4f);
    result->OnGetDouble();
    // At 0.4 seconds the call is ignored without starting a video. The next 0.2 seconds take the
    // popup past the half-second mark.
    EXPECT_EQ(result->showAdsFlag, false);
    Seconds(0.2f);
    EXPECT_TRUE(result->buttonExit->activeSelf()) << "no experience to fill: the exit is offered at once";

    SponsoredVideo::SetNextOutcome(Outcome::closed);
    Press(popups->Pop_GameResult.get(), "Panel/GetDouble");
    Seconds(0.5f);
    EXPECT_EQ(Profile()->GetGold(), gold) << "a video closed early pays nothing";
    EXPECT_TRUE(result->buttonGetDouble->activeSelf()) << "and the offer stays";

    // The offer survived the closed video, and this try is rewarded: the profile gains the run's
    // 70 gold and 1 key once more.
    Press(popups->Pop_GameResult.get(), "Panel/GetDouble");
    Seconds(0.5f);
    EXPECT_EQ(Profile()->GetGold(), gold + 70);
    EXPECT_EQ(Profile()->GetKey(), keys + 1);
    EXPECT_FALSE(result->buttonGetDouble->activeSelf());
    result->OnGetDouble();
    Seconds(0.5f);
    EXPECT_EQ(Profile()->GetGold(), gold + 70) << "doubled once only";
    EXPECT_TRUE(Logged("Ads_GameEndRewardStart"));
    EXPECT_TRUE(Logged("Ads_GameEndRewardFinish"));

    int exits = 0;
    result->onExitPlay = [&] { ++exits; };
    // ClosePopup(true) reports the back key as handled while the result stays open, so the player
    // can leave only by the exit button and onExitPlay is not skipped.
    EXPECT_TRUE(popups->ClosePopup(true)) << "the back key is swallowed";
    EXPECT_TRUE(Open(popups->Pop_GameResult));
    Press(popups->Pop_GameResult.get(), "Panel/Exit");
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(Open(popups->Pop_GameResult));
}

// Checks the chain from result to grade-up to one popup per new fighter and back to the result.
// Each popup opens from the closing of the one before, so they never cover each other.
TEST_F(MatchPopupTest, GradeUpThatUnlocksTwoFightersShowsThemOneAfterTheOtherThenTheExit) {
    auto fighter = [](int no, int unlockLv) {
        TableCharacterInfo info;
        info.No = no, info.UnlockLv = unlockLv, info.isDefault = 1;
        TableManager::GetOrCreate()->CharacterList.TryAdd(no,
                                                          std::make_shared<const TableCharacterInfo>(info));
    };
    // Grade 2 unlocks fighters 4 and 7. Fighter 1 is already owned and 10 waits for grade 5, so
    // exactly two are to be shown.
    fighter(1, 1), fighter(4, 2), fighter(7, 2), fighter(10, 5);
    Profile()->AddNewCharacter(1);
    TableManager::GetOrCreate()->LvExpList.Set(1, 0);
    TableManager::GetOrCreate()->LvExpList.Set(2, 80);
    GameResultInfo info;
    info.rank = 1, info.exp = 90;
    // The old grade and experience are noted before AddExp. The popup needs them to see that the
    // grade rose; taken afterwards, both grades would be 2.
    info.prevGrade = Profile()->GetGrade();
    info.prevExp = Profile()->GetExp();
    Profile()->AddExp(90);  // the match results paid it before the popup opens
    Profile()->UpgradeGrade();
    // 90 experience passes the 80 that grade 2 asks for.
    ASSERT_EQ(Profile()->GetGrade(), 2);

    popups->OpenPopup_GameResult(info);
    auto* result = Popup<UIPopupGameResult>(popups->Pop_GameResult);
    Seconds(0.6f);
    ASSERT_TRUE(Open(popups->Pop_LevelUp)) << "no header to fill: the check runs at once";
    auto* levelUp = Popup<UIPopup_LevelUp>(popups->Pop_LevelUp);
    EXPECT_EQ(levelUp->gradeText->text, "2");
    EXPECT_TRUE(levelUp->buttonReward->activeSelf());
    EXPECT_FALSE(levelUp->buttonOK->activeSelf());
    // The fighters belong to the profile as soon as the grade-up shows, before the player claims
    // anything, so the claim only presents them.
    EXPECT_TRUE(Profile()->GetCharacterInfo(4) && Profile()->GetCharacterInfo(7));
    EXPECT_FALSE(Profile()->GetCharacterInfo(10));

    Press(popups->Pop_LevelUp.get(), "Panel/Reward/Claim");
    EXPECT_FALSE(Open(popups->Pop_LevelUp));
    auto* newFighter = Popup<UIPopup_GetCharacter>(popups->Popup_GetCharacter);
    // Closing fighter 4 opens the same popup again with fighter 7. Only after the second close do
    // the model and the exit button come back.
    for (int no : {4, 7}) {
        ASSERT_TRUE(Open(popups->Popup_GetCharacter));
        EXPECT_EQ(newFighter->characterNo, no);
        EXPECT_FALSE(result->characterPos->activeSelf()) << "the result's model steps aside";
        EXPECT_FALSE(result->buttonExit->activeSelf());
        newFighter->OnClose();
    }
    EXPECT_FALSE(Open(popups->Popup_GetCharacter));
    EXPECT_TRUE(result->characterPos->activeSelf());
    EXPECT_TRUE(result->buttonExit->activeSelf());

    // The doubled reward replays the gauge; the grade-up is not announced a second time.
    result->OnGetDouble();
    Seconds(0.5f);
    EXPECT_FALSE(Open(popups->Pop_LevelUp));
    EXPECT_EQ(Profile()->GetExp(), info.prevExp + 90) << "no experience is stored again";
}

TEST_F(MatchPopupTest, GradeUpWithoutFightersOffersOKAndCallsBackAfterClosing) {
    bool calledAfterClose = false;
    // The callback records whether the popup is already closed when it runs, so a call made before
    // closing would leave the flag false.
    popups->OpenPopup_LevelUp(6, false, [&] { calledAfterClose = !Open(popups->Pop_LevelUp); });
    auto* levelUp = Popup<UIPopup_LevelUp>(popups->Pop_LevelUp);
    EXPECT_TRUE(levelUp->buttonOK->activeSelf());
    EXPECT_FALSE(levelUp->buttonReward->activeSelf());
    EXPECT_EQ(levelUp->gradeText->text, "6");
    Press(popups->Pop_LevelUp.get(), "Panel/OK");
    EXPECT_TRUE(calledAfterClose);
}

// Builds a small header, because the fixture sets no UI_Global. The gold figure and the grade are
// hidden while the info is open and return when it closes.
TEST_F(MatchPopupTest, FighterUnlockInfoHidesTheHeadersGoldAndGradeWhileItIsOpen) {
    engine::Node* header = Widget("Global", &ui->node());
    auto* global = header->AddComponent<UIGlobal>();
    engine::Node* goldGem = Widget("GoldGem", header);
    auto* counter = goldGem->AddComponent<UIGoldGem>();
    counter->Gold = Widget("Gold", goldGem);
    global->UI_GoldGem = counter;
    global->LvExp = Widget("LvExp", header)->AddComponent<UIUserLv>();
    ui->UI_Global = global;

    popups->OpenPopup_CharacterLvUpInfo();
    EXPECT_FALSE(counter->Gold->activeSelf());
    EXPECT_FALSE(global->LvExp->node().activeSelf());
    EXPECT_TRUE(goldGem->activeSelf()) << "only the gold figure gives way";
    Press(popups->Popup_CharacterLvUpInfo.get(), "Panel/OK");
    EXPECT_FALSE(Open(popups->Popup_CharacterLvUpInfo));
    EXPECT_TRUE(counter->Gold->activeSelf());
    EXPECT_TRUE(global->LvExp->node().activeSelf());
}

// --- Result list rows

TEST_F(MatchPopupTest, ResultRowShowsKeysOrKillsAndCountsABonusUpWithinASecond) {
    engine::Node* row = engine::Instantiate("ResultCharacter_Item", Canvas("List"));
    ASSERT_TRUE(row);
    auto* item = row->GetComponent<UIScrollItem_ResultCharacter>();
    ASSERT_TRUE(item && item->name && item->gemAmount && item->killCount && item->select);

    GameResultCharacterInfo info;
    info.name = "Kitsune", info.rank = 2, info.grade = 7, info.key = 3, info.gold = 40, info.killCount = 5;
    item->SetInfo(0, info);
    EXPECT_EQ(item->name->text, "Kitsune");
    EXPECT_TRUE(item->gemAmount->node().activeSelf());
    EXPECT_FALSE(item->killCount->node().activeSelf());
    EXPECT_FALSE(item->select->activeSelf());
    info.isMe = true;
    item->SetInfo(1, info);
    EXPECT_FALSE(item->gemAmount->node().activeSelf());
    EXPECT_TRUE(item->killCount->node().activeSelf());
    EXPECT_TRUE(item->select->activeSelf());

    // Counts from the 3 keys up to 3 + 500 = 503. After 30 frames the text lies in between, and
    // after 63 frames, just over a second, it has stopped exactly on the total.
    item->ShowBonusInfo(500);
    Seconds(0.5f);
    int midway = std::stoi(item->gemAmount->text);
    EXPECT_GT(midway, 3);
    EXPECT_LT(midway, 503);
    Seconds(0.55f);
    EXPECT_EQ(item->gemAmount->text, "503");
}

}  // namespace

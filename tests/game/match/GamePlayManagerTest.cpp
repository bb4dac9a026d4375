/*
 * Plays whole matches with the real match manager over real fighters and checks its state, the
 * ranks, the profile's rewards and the popups it opens. A test starts a stage, steps through the
 * count-down, kills fighters with single big hits, then steps time to let delayed checks and
 * popups come due. The stage rows, reward rows and chest rows set here decide the expected
 * numbers, so changing one means reworking the tests that use it. Tests that play several rounds
 * call ExitPlay and step a little before the next start, because manager, profile and popups carry
 * over from round to round.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../combat/FighterFixture.h"
#include "MatchSupport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/WallClock.h"
#include "engine/platform/Settings.h"
#include "game/combat/WeaponThrow.h"
#include "game/core/SceneObjectPool.h"
#include "game/core/TimeManager.h"
#include "game/input/PlayController.h"
#include "game/match/GameManager.h"
#include "game/match/GamePlayManager.h"
#include "game/profile/UserDataManager.h"
#include "game/services/AdManager.h"
#include "game/ui/UIPopupGameResult.h"
#include "game/ui/UIPopupManager.h"
#include "game/ui/UIPopupStageNextStep.h"
#include "game/ui/UIPopup_Respawn.h"
#include "game/ui/UIPopup_RewardAds.h"

namespace {

// Makes the brain available by name. Being at namespace scope, it is registered before any test's
// SetUp creates a fighter.
const engine::Registration<FakeBrain> fakeBrain("FakeBrain");

// A real match manager over real fighters, with tables, a profile in memory and the popups it
// opens. The arena is none: every fighter starts at the origin, which the rules allow.
class MatchTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        // The base fixture's own match rules step down, so that the manager created below can take
        // their place.
        IMatchRules::Uninstall(&match);

        profile = UseTestProfile();

        // Stage 1 has two steps, stage 2 one.
        Stage(1, {{2, 2}, {4, 10}});
        // Three fighters from the start and three in all: the player and two rivals, with nobody
        // still to come.
        Stage(2, {{3, 3}});
        Stage(3, {{2, 5}, {2, 2}});  // late rivals still to come when the first one falls
        // Experience for a grade grows by 100 each time: 100 for grade 1, 3000 for grade 30.
        for (int grade = 1; grade <= 30; ++grade) tables->LvExpList.Set(grade, grade * 100);
        tables->UserNickNameList = {"Rival"};
        for (int stage : {1, 2})
            for (int step : {1, 2}) {
                // One row for each step of stages 1 and 2. Stage 3 gets none, and its test still
                // finds a rival on the field.
                auto alloc = std::make_shared<TableCharacterEnemyInfo>();
                alloc->StageNo = stage, alloc->Step = step, alloc->CharacterLv = 1, alloc->PlayLv = 1;
                tables->EnemyAllocList[stage][step].push_back(alloc);
            }
        // Rank 1 pays 100 gold and 2 keys. A rank with no row of its own takes the next row that
        // covers it, so rank 2 is paid from the row for 3, with 50 gold.
        config->rankPoint = {{1, 100, 50, 2}, {3, 50, 20, 1}, {10, 10, 5, 0}};

        popups = AddMatchPopups(*hud);

        ads = Manager<AdManager>("AdManager", [](AdManager&) {});
        // The two character slots are filled in the set-up callback, so the manager has its player
        // fighter before the first frame below.
        manager = Manager<GamePlayManager>("GamePlayManager", [this](GamePlayManager& m) {
            m.CharacterRed = engine::Node::Create("CharacterRed");
            m.CharacterMy = engine::Node::Create("CharacterMy")->AddComponent<PlayCharacter>();
        });
        Step(1);
    }

    // Adds one row per step, in order, so the position in the list is the step number. Each pair
    // is the fighters on the field at the start and the fighters over the whole step, and both
    // count the player: {2, 2} is the player against one rival, while {4, 10} starts with three
    // rivals and lets six more in later.
    void Stage(int stageNo, std::vector<std::pair<int, int>> steps) {
        for (auto [enemies, total] : steps) {
            auto row = std::make_shared<TableStageInfo>();
            row->StageNo = stageNo, row->MapIndex = 1, row->EnemyCount = enemies,
            row->TotalEnemyCount = total;
            row->IsOpen = 1;
            tables->StageList[stageNo].push_back(row);
        }
    }
    // Starts STAGE at STEP and runs the count-down to play.
    void Play(int stage, int step = 1) {
        manager->StartPlay(stage, step);
        // The count-down shows two stages of one second each, so 2.1 s passes both. The assertion
        // below leaves only this helper when it fails; the calling test goes on.
        StepSeconds(2.1f);
        ASSERT_EQ(manager->currentState, GamePlayState::play);
    }
    PlayCharacter* My() { return manager->GetMyCharacter(); }
    // Returns a copy holding the living rivals at this moment. A kill takes the victim off the
    // live list at once, so loops that kill run over this copy and never over the list itself.
    std::vector<PlayCharacter*> Rivals() {
        std::vector<PlayCharacter*> out;
        for (auto& r : manager->characterListLive)
            if (r && r.get() != My()) out.push_back(r.get());
        return out;
    }
    // KILLER (a fighter number, -1 none) kills VICTIM with one big hit.
    static void Kill(PlayCharacter* victim, int killer) { victim->Attacked(killer, 1e6f, false); }
    UIPopup_Respawn* RespawnPopup() { return popups->Popup_Respawn->GetComponent<UIPopup_Respawn>(); }
    UIPopup_RewardAds* AdsPopup() { return popups->Popup_RewardAds->GetComponent<UIPopup_RewardAds>(); }

    UserDataManager* profile = nullptr;
    UIPopupManager* popups = nullptr;
    AdManager* ads = nullptr;
    GamePlayManager* manager = nullptr;
};

TEST_F(MatchTest, CountDownShowsReadyThenStartThenPlays) {
    // Step 2 starts with four fighters of ten.
    manager->StartPlay(1, 2);
    ASSERT_EQ(manager->characterListLive.size(), 4u);  // the player and three rivals
    EXPECT_EQ(manager->currentState, GamePlayState::ready);
    EXPECT_EQ(hud->readyStep, 1);
    for (auto& f : manager->characterListAll) EXPECT_FALSE(f->isReady);

    // The extra 0.05 s puts the check clearly past the one-second mark instead of on it.
    StepSeconds(1.05f);
    EXPECT_EQ(hud->readyStep, 2);
    // Shows everyone who takes part in the step, not the four who are on the field.
    EXPECT_EQ(hud->aliveCount, 10);
    EXPECT_EQ(manager->currentState, GamePlayState::ready);

    StepSeconds(1.0f);
    EXPECT_EQ(hud->readyStep, 3);
    EXPECT_TRUE(hud->gameTimeShown);
    EXPECT_EQ(manager->currentState, GamePlayState::play);
    EXPECT_TRUE(manager->gameStart);
    for (auto& f : manager->characterListAll) EXPECT_TRUE(f->isReady);
    // Numbers: the player 0, the starting rivals 1.. in creation order.
    std::vector<int> numbers;
    // Read after the start: the numbers follow the order of creation, with the player first.
    for (auto& f : manager->characterListPlayer) numbers.push_back(f->GetPlayerIndex());
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MatchTest, MissingStepChangesNothing) {
    // Stage 1 has rows for two steps only. The request is dropped before any fighter is made or
    // the count-down is shown.
    manager->StartPlay(1, 3);
    EXPECT_TRUE(manager->characterListLive.empty());
    EXPECT_EQ(hud->readyStep, 0);
}

TEST_F(MatchTest, LateRivalsEnterWhileFewerThanTheStartAreAliveUntilTheTotalHasEntered) {
    // Six deaths can be made good, since 4 at the start and 6 more reach the total of 10.
    Play(1, 2);  // 4 at the start, 10 over the match
    std::vector<int> lateNumbers;
    for (int death = 0; death < 6; ++death) {
        PlayCharacter* victim = Rivals().front();
        Kill(victim, -1);
        // Checked before time moves: the death alone leaves three, and the replacement does not
        // come in the same call.
        ASSERT_EQ(manager->characterListLive.size(), 3u);
        StepSeconds(1.05f);  // the next one-second check brings one in
        ASSERT_EQ(manager->characterListLive.size(), 4u) << "after death " << death;
        lateNumbers.push_back(manager->characterListLive.back()->GetPlayerIndex());
    }
    EXPECT_EQ(manager->activeCharacterCount, 10);
    // A late rival's number is the count of fighters once it has entered: the fifth gets 5, the
    // last gets 10. The starters hold 0 to 3, so 4 goes unused.
    EXPECT_EQ(lateNumbers, (std::vector<int>{5, 6, 7, 8, 9, 10}));
    // The seventh death. All ten have entered, so three seconds of checks bring in nobody and the
    // HUD shows 10 - 7 = 3.
    Kill(Rivals().front(), -1);
    StepSeconds(3);
    EXPECT_EQ(manager->characterListLive.size(), 3u) << "all ten have entered";
    EXPECT_EQ(hud->aliveCount, 10 - 7);
}

TEST_F(MatchTest, KillsFeedTheHudAndCountForThePlayer) {
    Play(1, 2);
    std::vector<PlayCharacter*> rivals = Rivals();
    // The first kill is the player's, the second one rival's against another. Both appear in the
    // feed, but only the first raises the count and shows a banner.
    Kill(rivals[0], 0);
    Kill(rivals[1], rivals[2]->GetPlayerIndex());
    EXPECT_EQ(manager->myKillCount, 1);
    ASSERT_EQ(hud->killFeed.size(), 2u);
    EXPECT_EQ(hud->killFeed[0].first, My()->GetCharacterInfo().nickName);
    EXPECT_EQ(hud->killFeed[1].first, rivals[2]->GetCharacterInfo().nickName);
    EXPECT_EQ(hud->killBanners.size(), 1u) << "only the player's own kill gets the banner";
    // Numbers are looked up among the living, so a caller has to expect null for a fighter that
    // has since died.
    EXPECT_EQ(manager->GetPlayCharacter(rivals[0]->GetPlayerIndex()), nullptr)
        << "a dead rival's number finds none";
}

TEST_F(MatchTest, WeaponsStillOutGoBackToThePoolWhenTheMatchIsCleared) {
    Play(1);
    // A weapon nobody holds any more: its thrower died while it flew, or it lies where it landed.
    engine::Node* stray = engine::Node::Create("Weapon_Stray");
    stray->AddComponent<WeaponThrow>();
    Step(1);
    // Clearing the match has to sweep up weapons that belong to no fighter, not only those still
    // held by one.
    manager->ExitPlay();
    EXPECT_FALSE(stray->activeSelf()) << "left out, it would fly on into the next match";
    ASSERT_NE(SceneObjectPool::instance(), nullptr);
    // The pool files the weapon under its node's name, and one idle entry shows it was put back
    // once, not destroyed.
    EXPECT_EQ(SceneObjectPool::instance()->IdleCount("Weapon_Stray"), 1u);
}

// A rival can still let go of a throw in the frame its match is cleared away; the weapon must not
// wait in the next match's arena.
TEST_F(MatchTest, AWeaponLetGoAfterTheMatchWasClearedIsGoneWhenTheNextStarts) {
    Play(1);
    manager->ExitPlay();
    engine::Node* late = engine::Node::Create("Weapon_Late");
    late->AddComponent<WeaponThrow>();
    // The weapon appears after the clearing and outlives this frame, so nothing collects it
    // between matches. The start of the next one has to.
    Step(1);
    ASSERT_TRUE(late->activeSelf());
    Play(1);
    EXPECT_FALSE(late->activeSelf()) << "it would stand in the arena as an obstacle";
    EXPECT_EQ(SceneObjectPool::instance()->IdleCount("Weapon_Late"), 1u);
}

TEST_F(MatchTest, RespawnOfferHasThreeOutcomes) {
    struct Case {
        // 1 is a respawn, which costs one key. 0 and -1 both end the step and cost nothing.
        int answer;
        bool respawned;
        int keysUsed;
    };
    for (const Case& c : {Case{1, true, 1}, Case{0, false, 0}, Case{-1, false, 0}}) {
        SCOPED_TRACE(c.answer);
        // Adds the difference, so each round begins with exactly two keys whatever the last one
        // used.
        profile->AddKey(2 - profile->GetKey());
        Play(1, 2);
        // Step 2 still has rivals alive, which is what brings up the offer; with a single rival
        // left there would be none.
        Kill(My(), 1);
        ASSERT_TRUE(popups->IsOpen(popups->Popup_Respawn.get()));
        EXPECT_FALSE(hud->gamePauseEnable) << "no automatic pause panel while the offer is open";
        EXPECT_EQ(manager->currentState, GamePlayState::play) << "the match goes on meanwhile";
        // As the offer answers: it closes, then calls back.
        auto answer = std::exchange(RespawnPopup()->callbackResult, nullptr);
        // The callback was taken out of the popup before this, so closing it cannot give an answer
        // of its own first.
        popups->ClosePopup(false);
        answer(c.answer);
        // The key is taken when the answer comes in, not when the offer opens.
        EXPECT_EQ(profile->GetKey(), 2 - c.keysUsed);
        if (c.respawned) {
            EXPECT_TRUE(hud->gamePauseEnable);
            StepSeconds(3.2f);  // past the respawn's invulnerability
            EXPECT_EQ(manager->currentState, GamePlayState::play);
            EXPECT_NE(std::find(manager->characterListLive.begin(), manager->characterListLive.end(),
                                engine::Ref<PlayCharacter>(My())),
                      manager->characterListLive.end());
            // The offer is used up: the next death ends the step.
            Kill(My(), 1);
        }
        EXPECT_EQ(manager->currentState, GamePlayState::gameend);
        // The player's rank is the last one recorded for the run, whether the step ended at once
        // or after a respawn.
        EXPECT_EQ(manager->resultRank.back(), manager->myRank);
        manager->ExitPlay();
        // Longer than the one second after which a result would open, so nothing left from this
        // round comes up in the next.
        StepSeconds(1.1f);
    }
}

TEST_F(MatchTest, RespawnOfferGivesUpAfterThreeSecondsAndClosingDeclinesIt) {
    for (bool decline : {false, true}) {
        SCOPED_TRACE(decline ? "declined" : "timed out");
        Play(1, 2);
        Kill(My(), 1);
        ASSERT_TRUE(popups->IsOpen(popups->Popup_Respawn.get()));
        if (decline) {
            RespawnPopup()->OnClosePopup();
        } else {
            // 2.9 s is just inside the three seconds, and 0.2 s more takes it over.
            StepSeconds(2.9f);
            EXPECT_EQ(manager->currentState, GamePlayState::play) << "still waiting";
            StepSeconds(0.2f);
        }
        EXPECT_FALSE(popups->IsOpen(popups->Popup_Respawn.get()));
        EXPECT_EQ(manager->currentState, GamePlayState::gameend);
        // A refusal and a timeout end the step the same way, with the player's rank recorded.
        EXPECT_EQ(manager->resultRank.back(), manager->myRank);
        manager->ExitPlay();
        StepSeconds(1.1f);
    }
}

TEST_F(MatchTest, PlayerDyingWithOneRivalLeftLosesWithoutAnOffer) {
    Play(2);  // the player and two rivals of three in all
    Kill(Rivals().front(), -1);
    // Of three fighters one is already dead, so two are alive when the player falls and the rank
    // is 2. With only one rival left the match is decided, and no respawn is offered.
    Kill(My(), Rivals().front()->GetPlayerIndex());
    EXPECT_FALSE(popups->IsOpen(popups->Popup_Respawn.get()));
    EXPECT_EQ(manager->currentState, GamePlayState::gameend);
    EXPECT_EQ(manager->myRank, 3 - 1);
    // The result waits one second after the end of the step.
    StepSeconds(1.05f);
    EXPECT_TRUE(popups->IsOpen(popups->Pop_GameResult.get()));
    EXPECT_EQ(ads->interstitialRequests, 1);
}

TEST_F(MatchTest, ClearingAStepGoesThroughTheTownAndItsGateToTheNextStep) {
    Play(1);  // the player and one rival
    // The step has a single rival and no one still to come, so this kill wins it with rank 1.
    Kill(Rivals().front(), 0);
    EXPECT_EQ(manager->currentState, GamePlayState::gameend);
    EXPECT_EQ(manager->resultRank, (std::vector<int>{1}));
    // The two counters differ on purpose here: the profile holds the step already cleared, the
    // manager the one to play next.
    EXPECT_EQ(profile->GetCurrentStageStep(), 1);
    EXPECT_EQ(manager->currentStageStep, 2);
    StepSeconds(1.05f);
    ASSERT_TRUE(popups->IsOpen(popups->Pop_StageNextStep.get()));
    EXPECT_EQ(popups->Pop_StageNextStep->GetComponent<UIPopupStageNextStep>()->step, 2);

    manager->RunNextStep();
    EXPECT_TRUE(popups->Pop_Loading2->activeSelf());
    // The loading screen covers half a second; 0.55 s takes it past the change to the town.
    StepSeconds(0.55f);
    EXPECT_FALSE(popups->Pop_Loading2->activeSelf());
    EXPECT_EQ(manager->currentState, GamePlayState::ready);
    EXPECT_TRUE(hud->townUI);
    // The town uses the ready state without a count-down, so the player can walk although no match
    // is running.
    EXPECT_TRUE(My()->isReady);
    // The height lock is off in the town and on again once the next step has loaded.
    EXPECT_FALSE(My()->GetCharacterInfo().heightLock);

    // The healer: a declined video leaves the offer open; a watched one refills.
    My()->currentHP = 10;
    manager->CheckHealer();
    ASSERT_TRUE(popups->IsOpen(popups->Popup_RewardAds.get()));
    // The healer and the ability offer share one popup and are told apart by type: 1 for the
    // healer, 2 for the ability.
    EXPECT_EQ(AdsPopup()->type, 1);
    manager->CheckHealer();  // while the offer is out, a second touch asks nothing
    // The offer was switched off when it went out. Declining switches it on again, so the player
    // can ask a second time.
    AdsPopup()->callbackResult(-1);
    EXPECT_TRUE(manager->isHealAdsEnable);
    manager->CheckHealer();
    AdsPopup()->callbackResult(1);
    EXPECT_FALSE(manager->isHealAdsEnable);
    EXPECT_FLOAT_EQ(My()->currentHP, My()->GetHP());

    manager->CheckAbility();
    EXPECT_EQ(AdsPopup()->type, 2);
    // A failed video keeps the offer on screen, and it answers again: declining then reopens it.
    AdsPopup()->callbackResult(0);
    // 0 does not settle the offer, so it stays off until a real answer, here -1, comes from the
    // same popup.
    EXPECT_FALSE(manager->isAbilityAdsEnable);
    AdsPopup()->callbackResult(-1);
    EXPECT_TRUE(manager->isAbilityAdsEnable);

    manager->EnterNextStep();
    manager->EnterNextStep();  // a second touch during the load is ignored
    // Half a second of loading again; had both touches counted, the step would have moved on
    // beyond 2.
    StepSeconds(0.55f);
    EXPECT_EQ(manager->currentStageStep, 2);
    EXPECT_EQ(manager->characterListLive.size(), 4u);
    EXPECT_TRUE(My()->GetCharacterInfo().heightLock);
    EXPECT_EQ(hud->readyStep, 1);
}

TEST_F(MatchTest, AStepDecidedDuringTheCountDownStaysDecided) {
    manager->StartPlay(1, 1);
    ASSERT_EQ(manager->currentState, GamePlayState::ready);
    PlayCharacter* rival = Rivals().front();
    // One kill ends the step while the count-down is still running.
    Kill(rival, 0);
    ASSERT_EQ(manager->currentState, GamePlayState::gameend);
    // The two-second count-down would have finished by now. It has to see that the step is over
    // and neither start play nor set the fighters moving.
    StepSeconds(2.5f);
    EXPECT_EQ(manager->currentState, GamePlayState::gameend) << "the count-down went on to play";
    EXPECT_FALSE(rival->isReady);
}

TEST_F(MatchTest, NoLateRivalEntersAStepThatIsAlreadyWon) {
    // One rival on the field and three more due, since the step is set to five in all.
    Play(3);
    // Clearing the field wins the step even though the total has not entered.
    Kill(Rivals().front(), 0);
    ASSERT_EQ(manager->currentState, GamePlayState::gameend);
    // Time for three of the one-second checks, each of which would let a rival in if the step were
    // still open.
    StepSeconds(3);
    EXPECT_TRUE(Rivals().empty()) << "a rival let in now would follow the player into the town";
    EXPECT_EQ(manager->activeCharacterCount, 2) << "the player and the one starting rival";
}

// The sticks at rest stand the fighter still every frame: a fighter its brain drives (autoplay)
// must not be handed to them, or it never walks anywhere.
TEST_F(MatchTest, TheControlsSteerThePlayerUnlessItsOwnBrainDrivesIt) {
    auto* controls = Manager<PlayController>("PlayController", [](PlayController&) {});
    // The pad mode is chosen before the match, so its sticks are already in use when the player's
    // fighter is handed over.
    controls->OnSelectPadMode();
    for (bool autoplay : {false, true}) {
        SCOPED_TRACE(autoplay ? "autoplay" : "a person plays");
        // With a brain named for the player the fighter drives itself; an empty name leaves it to
        // the controls.
        ICharacterBrain::PlayerTemplate() = autoplay ? "TestBrain" : "";
        Play(1);
        ASSERT_EQ(My()->AICharacterIns.get() != nullptr, autoplay);
        // The cast gives both arms of the choice the same type and compares the fighter through
        // the interface that the controls hold.
        EXPECT_EQ(controls->character.get(), autoplay ? nullptr : static_cast<IControlTarget*>(My()));
        if (autoplay) {
            // Taken after the count-down, so only the walk of the next half second is measured.
            const float from = My()->node().position().x;
            My()->OnMove({1, 0, 0});  // as the brain's walk does
            StepSeconds(0.5f);
            EXPECT_GT(My()->node().position().x - from, 1.0f) << "the sticks stood it still";
        }
        manager->ExitPlay();
        Step(1);
    }
}

TEST_F(MatchTest, LastStepClearedAdvancesTheCampaignAndPaysEachStepOnce) {
    // Empties the purse, so the amounts checked further down are the rewards alone.
    profile->AddGold(-profile->GetGold());
    Play(2);
    int expBefore = profile->GetExp();
    // The list is built once before the loop starts, so killing the rivals one after another
    // leaves it intact.
    for (PlayCharacter* r : Rivals()) Kill(r, 0);
    EXPECT_EQ(profile->GetCurrentStageNo(), 1) << "stage 2 is a replay ahead of the campaign: untouched";

    // Stage 1 from its start: two steps, rank 1 each.
    manager->ExitPlay();
    StepSeconds(1.1f);
    profile->AddGold(-profile->GetGold());
    Play(1);
    Kill(Rivals().front(), 0);
    EXPECT_EQ(profile->GetGold(), 100);
    StepSeconds(1.05f);
    manager->RunNextStep();
    StepSeconds(0.55f);
    manager->EnterNextStep();
    // Half a second of loading and two seconds of count-down, with 0.2 s to spare.
    StepSeconds(2.7f);
    ASSERT_EQ(manager->currentState, GamePlayState::play);
    // All three starting rivals fall before the next one-second check can bring in a late one, so
    // the step is won with six still to come.
    for (PlayCharacter* r : Rivals()) Kill(r, 0);
    // 100 gold for rank 1 in step 1 and 100 more in step 2. Paying the run's total at each end
    // would have given 300.
    EXPECT_EQ(profile->GetGold(), 200) << "each step end pays its own step";
    EXPECT_EQ(manager->gameResultInfo.gold, 200) << "the result shows the run";
    // The count runs through both steps: one rival in the first and three in the second.
    EXPECT_EQ(manager->gameResultInfo.killCount, 4);
    EXPECT_EQ(profile->GetCurrentStageNo(), 2);
    // Moving on to stage 2 sets the step back to 0, meaning none of its steps is cleared yet.
    EXPECT_EQ(profile->GetCurrentStageStep(), 0);
    EXPECT_GT(profile->GetExp() + profile->GetGrade() * 1000, expBefore);
    // The fixture creates no GameManager, so the victory flag is checked only if one happens to
    // exist.
    EXPECT_TRUE(GameManager::instance() == nullptr || GameManager::instance()->isVictory);
    StepSeconds(1.05f);
    EXPECT_TRUE(popups->IsOpen(popups->Pop_GameResult.get()));
    EXPECT_EQ(popups->Pop_GameResult->GetComponent<UIPopupGameResult>()->resultInfo.gold, 200);

    // Stage 1 again, replayed from the lobby: progress stays at stage 2.
    manager->ExitPlay();
    StepSeconds(1.1f);
    Play(1);
    Kill(Rivals().front(), 0);
    // Clearing a stage behind the current one leaves the stored stage and step as they were.
    EXPECT_EQ(profile->GetCurrentStageNo(), 2);
    EXPECT_EQ(profile->GetCurrentStageStep(), 0);
}

TEST_F(MatchTest, KeysGoOnlyTowardTheCurrentChestCappedAtWhatItNeeds) {
    struct Case {
        int held, needKey, secondsSinceOpen, wait;
        int shown, added;
    };
    // Rank 1 pays 2 keys; each case plays one step of stage 2 to its end.
    for (const Case& c : {Case{2, 3, 1000, 600, 1, 1}, Case{0, 3, 1000, 600, 2, 2},
                          Case{1, 3, 100, 600, 2, 0}, Case{3, 3, 1000, 600, 2, 0}}) {
        // A label only: the sum comes to 1200, 1000, 200 and 1300, which tells the four cases
        // apart.
        SCOPED_TRACE(c.held * 100 + c.secondsSinceOpen);
        // The chest of the round before is removed, so the current step has only this case's row.
        tables->ChestList.Clear();
        auto chest = std::make_shared<TableChestInfo>();
        chest->chestStep = profile->GetChestStep(), chest->needKey = c.needKey, chest->waitTime = c.wait;
        tables->ChestList.Set(chest->chestStep, chest);
        // Despite its name, the field takes a point in time here: the moment the chest was opened,
        // so many seconds before now.
        profile->userData.chestOpenRemainTime =
            TimeManager::instance()->GetCurrentTime() - c.secondsSinceOpen;
        profile->AddKey(c.held - profile->GetKey());
        Play(2);
        for (PlayCharacter* r : Rivals()) Kill(r, 0);
        EXPECT_EQ(manager->gameResultInfo.keyAmount, c.shown);
        EXPECT_EQ(profile->GetKey(), c.held + c.added);
        manager->ExitPlay();
        StepSeconds(1.1f);
    }
}

TEST_F(MatchTest, RewardRowIsTheFirstThatCoversTheRank) {
    // The rows go up in rank, which the search relies on: it takes the first row whose rank is not
    // below the one asked for. Rank 2 passes row 1 and stops at row 3; rank 7 stops at row 10.
    // Past the last row there is nothing, so 11 gives null and callers have to expect it.
    config->rankPoint = {{1, 1, 0, 0}, {3, 3, 0, 0}, {5, 5, 0, 0}, {10, 10, 0, 0}};
    for (auto [rank, gold] : std::vector<std::pair<int, int>>{{1, 1}, {2, 3}, {4, 5}, {7, 10}, {10, 10}}) {
        ASSERT_NE(config->GetRewardInfo(rank), nullptr) << rank;
        EXPECT_EQ(config->GetRewardInfo(rank)->rewardGold, gold) << rank;
    }
    EXPECT_EQ(config->GetRewardInfo(11), nullptr);
}

TEST_F(MatchTest, NearestQueriesSkipTheDeadTheUndetectableAndBeforeStartFindNone) {
    manager->StartPlay(1, 2);
    PlayCharacter* my = My();
    // The fighters already exist during the count-down, so the empty answer comes from the match
    // not having started.
    EXPECT_EQ(manager->GetNearestCharacter(*my, 100), nullptr) << "none before the first start";
    StepSeconds(2.1f);
    std::vector<PlayCharacter*> rivals = Rivals();
    // The rivals stand at 2, 4 and 6 along x with the player at 0. A range of 100 finds the first
    // and a range of 1 finds nobody.
    for (size_t i = 0; i < rivals.size(); ++i) rivals[i]->node().SetPosition({2.0f * (i + 1), 0, 0});
    my->node().SetPosition({0, 0, 0});
    EXPECT_EQ(manager->GetNearestCharacter(*my, 100), rivals[0]);
    EXPECT_EQ(manager->GetNearestCharacter(*my, 1), nullptr);
    Kill(rivals[0], -1);
    // The dead rival was the nearest, so the search now has to pass it over for the one at 4.
    EXPECT_EQ(manager->GetNearestCharacter(*my, 100), rivals[1]);
    rivals[2]->currentGemItemCount = 5;
    // The gem search goes by gems and not by distance: this rival is the farthest away but the
    // only one given gems here.
    EXPECT_EQ(manager->GetMaxGemCharacter(*my), rivals[2]);
}

}  // namespace

/*
 * Puts rival and NPC brains on test fighters and checks what they decide: which template they
 * load, whom they see, how an enemy is rated, how the actions score and which one runs. A test
 * places fighters, sets their damage and HP with Strength, then either calls one stage of the
 * brain directly (CollectEnemyInfo, GetFindTarget, RankActions, CheckAIAction) or steps the game
 * so that the brain's own clock decides. Positions, limits and templates must be in place before
 * that, because the results are read from the brain's fields right after it. The expected numbers
 * rest on the templates and ring radii the fixture sets up, so a change there shifts them here.
 */
#include <map>
#include <set>

#include "AIFixture.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/ai/AIActionNPCMove.h"
#include "game/ai/AIDebug.h"

namespace {

// A rival brain that counts its timed decisions.
class CountingRival : public AICharacterPlayer {
public:
    int decisions = 0;

protected:
    // Counts first, then runs the real decision, so the fighter under test still acts like an
    // ordinary rival.
    void Decide() override {
        ++decisions;
        AICharacterPlayer::Decide();
    }
};
// Decides every 0.5 to 1.5 s, the brain's defaults.
const engine::Registration<CountingRival> countingRival("CountingRival");

using AICharacterTest = AIFixture;

TEST_F(AICharacterTest, CatalogueHandsOutTheIndexedTemplateAndTheFirstOutOfRange) {
    // Indexes count from one: with three rivals, 2 is B and 3 is C. 0, -1 and 4 lie outside 1 to 3
    // and fall back to A, so a bad number still yields a template name.
    catalogue->AIPlayerList = {{"A"}, {"B"}, {"C"}};
    catalogue->AINPCList = {{"Crab"}, {"Golem"}};
    EXPECT_EQ(catalogue->GetAIInfo(0), "A");
    EXPECT_EQ(catalogue->GetAIInfo(4), "A");
    EXPECT_EQ(catalogue->GetAIInfo(-1), "A");
    EXPECT_EQ(catalogue->GetAIInfo(2), "B");
    EXPECT_EQ(catalogue->GetAIInfo(3), "C");
    EXPECT_EQ(ICharacterBrain::TemplateLookup()(2), "B") << "the catalogue answers the fighters";
    // The NPC list has its own lookup and its own length: 2 is its last entry, while 3, still
    // valid for the rivals, is past the end here and falls back to Crab.
    EXPECT_EQ(ICharacterBrain::NPCTemplateLookup()(2), "Golem");
    EXPECT_EQ(ICharacterBrain::NPCTemplateLookup()(3), "Crab");
}

TEST_F(AICharacterTest, RivalsGetRivalBrainsAndNPCFightersNPCBrains) {
    // The side decides the brain: without a side the fighter gets a rival's, with PlayerID::npc an
    // NPC's. The helpers give null for the other kind, so the checks below also prove the type.
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* npc = MakeReadyFighter(2, {5, 0, 0}, PlayerID::npc);
    ASSERT_NE(RivalBrain(rival), nullptr);
    EXPECT_EQ(RivalBrain(rival)->GetCharacter(), rival);
    ASSERT_NE(NPCBrain(npc), nullptr);
    EXPECT_TRUE(NPCBrain(npc)->IsEnabled());
    EXPECT_EQ(RivalBrain(rival)->actionList.size(), 4u) << "the records load from the template";
    // The RunAway rating's bonus for the run-away action, a value deep in the template, shows that
    // the nested lists are loaded and keep their order.
    EXPECT_EQ(RivalBrain(rival)->targetState[2].scoreList[3], 40);
}

// Ranking: a coin flip between the two best when they are less than 6 apart; outside the battle
// area a picked Stand gives way to the second entry, even when the flip already chose it.
TEST_F(AICharacterTest, RankingFlipsACoinOnlyBetweenCloseScoresAndNeverStandsOutsideTheArea) {
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 0});
    AICharacterPlayer* brain = RivalBrain(rival);
    ASSERT_NE(brain, nullptr);
    struct Case {
        std::array<int, 4> scores;  // Stand, Move, Attack, RunAway
        bool outside;
        std::set<AIActionType> picks;
    };
    // The first three rows walk the gap between the best two from 4 over 5 to 6, where the flip
    // stops. In the fifth row Stand leads by 40 but is outside, so Move takes over. In the last
    // row Move leads by 4; when the flip picks Stand, the second entry it gives way to is Stand
    // itself, so both remain possible.
    const Case cases[] = {
        {{5, 40, 36, 10}, false, {AIActionType::Move, AIActionType::Attack}},
        {{5, 40, 35, 10}, false, {AIActionType::Move, AIActionType::Attack}},
        {{5, 40, 34, 10}, false, {AIActionType::Move}},
        {{40, 5, 10, 34}, false, {AIActionType::Stand}},
        {{50, 10, 5, 0}, true, {AIActionType::Move}},
        {{36, 40, 5, 0}, true, {AIActionType::Move, AIActionType::Stand}},
    };
    // A fixed seed makes the flips repeat from run to run. With 200 rankings per row, a fair coin
    // practically cannot miss one of two possible picks.
    engine::Random::Seed(7);
    std::vector<AICharacter::SelectActionInfo> list;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.scores));
        match.arena.shrinking = c.outside;
        match.arena.radius = 10;
        rival->node().SetPosition({c.outside ? 8.0f : 0.0f, 0, 0});  // 8 > 10 - 4: outside by the margin
        std::set<AIActionType> seen;
        for (int i = 0; i < 200; ++i) seen.insert(brain->RankActions(c.scores, list).type);
        EXPECT_EQ(seen, c.picks);
        // The same list goes into all the rankings, so a size of four after them shows that a call
        // replaces the contents instead of adding to them.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_GE(list[0].score, list[1].score);
        EXPECT_GE(list[2].score, list[3].score);
    }
}

TEST_F(AICharacterTest, StrengthRatingComparesDamageWeightedByToughness) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {3, 0, 0});
    AICharacterPlayer* brain = RivalBrain(me);
    Strength(me, 10, 100);
    Strength(enemy, 8, 50);  // point = 10 - 8 x 50 / 100 = 6
    struct Case {
        float judgeMin, judgeMax;
        AITargetStateType rating;
    };
    // The same 6 points against three ranges: above the upper limit 5 the enemy is prey, exactly
    // on the upper limit 6 it still counts as an even match, and below the lower limit 7 it is to
    // be fled from.
    for (const Case& c : {Case{0, 5, AITargetStateType::Attack}, Case{0, 6, AITargetStateType::Warning},
                          Case{7, 9, AITargetStateType::RunAway}}) {
        brain->TargetJudgeMin = c.judgeMin;
        brain->TargetJudgeMax = c.judgeMax;
        // The rating is stored with the collected entry, so the limits must be set before this
        // call. Finding one entry on each round shows that the lists are rebuilt and do not grow.
        brain->CollectEnemyInfo();
        ASSERT_EQ(brain->enemyListStrikeArea.size(), 1u);
        EXPECT_FLOAT_EQ(brain->enemyListStrikeArea[0].point, 6);
        EXPECT_EQ(brain->enemyListStrikeArea[0].targetState, c.rating) << c.judgeMin << ".." << c.judgeMax;
    }
}

TEST_F(AICharacterTest, RingsSortFarthestFirstAndIgnoreFightersBeyondTheOuterRadius) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* near = MakeReadyFighter(2, {2, 0, 0});
    // With the height counted the distance would be about 6.4 (the root of 25 + 16), which is
    // outside the strike radius of 6.
    PlayCharacter* far = MakeReadyFighter(3, {0, 5, 4});  // height is ignored: 4 units
    PlayCharacter* alert = MakeReadyFighter(4, {-9, 0, 0});
    PlayCharacter* outer = MakeReadyFighter(5, {0, 0, 19});
    MakeReadyFighter(6, {30, 0, 0});
    for (PlayCharacter* f : {me, near, far, alert, outer}) Strength(f, 10, 100);  // all even
    AICharacterPlayer* brain = RivalBrain(me);
    // Equal fighters score 10 - 10 x 100 / 100 = 0 points, which is above an upper limit of -50.
    brain->TargetJudgeMin = -100;
    brain->TargetJudgeMax = -50;  // every equal enemy counts as weaker
    brain->CollectEnemyInfo();
    ASSERT_EQ(brain->enemyListStrikeArea.size(), 2u);
    EXPECT_EQ(brain->enemyListStrikeArea[0].target.get(), far);
    EXPECT_EQ(brain->enemyListStrikeArea[1].target.get(), near);
    ASSERT_EQ(brain->enemyListAlertArea.size(), 1u);
    EXPECT_EQ(brain->enemyListAlertArea[0].target.get(), alert);
    ASSERT_EQ(brain->enemyListSurroundingArea.size(), 1u);
    EXPECT_EQ(brain->enemyListSurroundingArea[0].target.get(), outer);

    // The farthest within the strike radius decides: weaker, so it is chased and shot at.
    AICharacterPlayer::SelectTargetInfo& t = brain->GetFindTarget();
    // The attack target is held as a fighter but the move target as a node, since a move can also
    // lead to a gem.
    EXPECT_EQ(t.attackTarget.get(), far);
    EXPECT_EQ(t.moveTarget.get(), &far->node());
    EXPECT_EQ(t.targetState, AITargetStateType::Attack);
}

TEST_F(AICharacterTest, InTheAlertRingAWeakerEnemyIsShotBeforeAnEvenOneListedFirst) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    // At 11 and 8 units both enemies lie between the strike radius 6 and the alert radius 12, so
    // the strike ring is empty and cannot decide. The template's limits are 0 and 5: 0 points
    // still fall within them, 8 lie above.
    PlayCharacter* even = MakeReadyFighter(2, {11, 0, 0});
    PlayCharacter* weak = MakeReadyFighter(3, {-8, 0, 0});
    Strength(me, 10, 100);
    Strength(even, 10, 100);  // point 0: Warning
    Strength(weak, 2, 100);   // point 8: Attack
    AICharacterPlayer* brain = RivalBrain(me);
    brain->CollectEnemyInfo();
    ASSERT_EQ(brain->enemyListAlertArea.size(), 2u);
    ASSERT_EQ(brain->enemyListAlertArea[0].target.get(), even) << "the farther one is listed first";
    AICharacterPlayer::SelectTargetInfo& t = brain->GetFindTarget();
    EXPECT_EQ(t.attackTarget.get(), weak);
    EXPECT_EQ(t.moveTarget.get(), &weak->node()) << "no gem within its distance";
    EXPECT_EQ(t.targetState, AITargetStateType::Attack);

    // A gem nearer than the chosen enemy is collected on the way.
    DropItem* gem = Gem({0, 0, 3});
    // The gem is 3 units away and the chosen enemy 8, so only the move target changes hands.
    EXPECT_EQ(brain->GetFindTarget().moveTarget.get(), &gem->node());
}

TEST_F(AICharacterTest, AHurtRivalWithNobodyAroundInsideTheAreaJustStands) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    AICharacterPlayer* brain = RivalBrain(me);
    me->currentHP = me->GetHP(0.3f);  // exactly at the run-away share
    // By the records alone a hurt rival's Stand and RunAway tie at 30 (10 + 20 and 0 + 30), which
    // is close enough for a coin flip. Repeating the decision shows that the flip does not reach
    // the action that is run.
    for (int i = 0; i < 20; ++i) {
        brain->CheckAIAction();
        EXPECT_EQ(brain->selectAction, AIActionRunType::Stand);
    }
    // Healthy, it looks for a gem within the alert radius and goes for it.
    me->currentHP = me->GetHP(1.0f);
    // 11 units is just inside the alert radius of 12. The healthy records favour Attack with 30 +
    // 10 = 40 over Move with 20 + 5 = 25, yet with nobody to attack the rival ends up moving.
    DropItem* gem = Gem({0, 0, 11});
    brain->CheckAIAction();
    EXPECT_EQ(brain->selectAction, AIActionRunType::Move);
    EXPECT_EQ(brain->GetAction(AIActionRunType::Move)->moveTarget.get(), &gem->node());
}

TEST_F(AICharacterTest, InTheEndPhaseARivalWithATargetHeadsForTheNearestGemAnywhere) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {4, 0, 0});
    PlayCharacter* rich = MakeReadyFighter(3, {60, 0, 0});
    Strength(me, 10, 100);
    Strength(enemy, 2, 100);
    AICharacterPlayer* brain = RivalBrain(me);
    // Far beyond the outer ring of 20, so it can be chosen only by a search that is not bound to
    // the rings.
    DropItem* gem = Gem({0, 0, 500});
    ai.richest = rich;

    // From here on the flags add up: endReady stays set when endAlmost joins it, so the second
    // check also shows that endAlmost takes precedence.
    ai.endReady = true;
    brain->CheckAIAction();
    EXPECT_EQ(brain->setMoveTarget.get(), &rich->node()) << "end ready: the richest fighter";

    ai.endAlmost = true;
    brain->CheckAIAction();
    EXPECT_EQ(brain->setMoveTarget.get(), &gem->node()) << "end almost: any gem first";
    EXPECT_EQ(brain->setAttackTarget.get(), &enemy->node()) << "the attack target is kept";

    // Empties the list the match searches, which is enough to make the gem unavailable to the
    // brain.
    ai.gems.clear();
    brain->CheckAIAction();
    EXPECT_EQ(brain->setMoveTarget.get(), &rich->node()) << "no gem left: the richest fighter";
}

TEST_F(AICharacterTest, ScoresAddTheRecordTheRatingAndTheHealthState) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {3, 0, 0});
    AICharacterPlayer* brain = RivalBrain(me);
    struct Case {
        float enemyDamage, myHP;
        std::array<int, 4> scores;
    };
    // Records: defaults 10/20/30/0, healthy +0/+5/+10/+0, hurt +20/+0/-20/+30; ratings Attack
    // +20 on attack, Warning +10 on move, RunAway +40 on run away.
    for (const Case& c : {Case{2, 100, {10, 25, 60, 0}}, Case{10, 100, {10, 35, 40, 0}},
                          Case{30, 100, {10, 25, 40, 40}}, Case{30, 20, {30, 20, 10, 70}}}) {
        // Packs the row into one number for a failure message: damage 30 with 20 HP shows as
        // 30020.
        SCOPED_TRACE(c.enemyDamage * 1000 + c.myHP);
        Strength(me, 10, 100);
        Strength(enemy, c.enemyDamage, 100);
        // Must follow Strength, which has just set the HP to 100.
        me->currentHP = c.myHP;
        brain->CheckAIAction();
        EXPECT_EQ(brain->actionScore, c.scores);
    }
}

TEST_F(AICharacterTest, DecisionsComeOncePerSecondOnAverageAndNotWhilePaused) {
    content.Write("templates/Counting.json",
                  R"({"name": "Counting", "components": [{"CountingRival": {}}]})");
    // Has to be set before the fighter is made, as that is when the brain is attached. As the sole
    // entry it also answers any index out of range.
    catalogue->AIPlayerList = {{"Counting"}};
    engine::Random::Seed(11);
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    auto* brain = dynamic_cast<CountingRival*>(me->AICharacterIns.get());
    ASSERT_NE(brain, nullptr);
    StepSeconds(200);
    // The wait averages (0.5 + 1.5) / 2 = 1 s, so 200 s bring about 200 decisions; the tolerance
    // leaves room for the random waits.
    EXPECT_NEAR(brain->decisions, 200, 20);

    const int before = brain->decisions;
    me->SetAIPause(true);
    StepSeconds(30);
    EXPECT_EQ(brain->decisions, before) << "a paused brain's clock stands still";
    me->SetAIPause(false);
    StepSeconds(0.1f);
    // 0.1 s is shorter than the shortest wait of 0.5 s, so at most one decision that was already
    // nearly due can fall into it.
    EXPECT_LE(brain->decisions - before, 1) << "paused time is not saved up for a burst";
    StepSeconds(100);
    EXPECT_NEAR(brain->decisions - before, 100, 15);

    me->Die(-1);
    // Read after the death, so that only decisions made by a dead fighter's clock would show.
    const int dead = brain->decisions;
    StepSeconds(10);
    EXPECT_EQ(brain->decisions, dead) << "death stops the clock";
}

TEST_F(AICharacterTest, ARivalDecidesAgainAsSoonAsItsAttackEndsOrIsCut) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {3, 0, 0});
    Strength(me, 10, 100);
    Strength(enemy, 2, 100);
    AICharacterPlayer* brain = RivalBrain(me);
    // The empty string serves as a marker: a decision writes the state's name into it. No step
    // runs between the callback and the check, so the decision must happen inside the callback
    // itself.
    brain->lastState.clear();
    brain->OnAttackEnd();
    EXPECT_FALSE(brain->lastState.empty());
    brain->lastState.clear();
    brain->OnAttackCancel();
    EXPECT_FALSE(brain->lastState.empty());
}

TEST_F(AICharacterTest, AChasingRivalThrowsAtWhereItsTargetIsGoing) {
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {4, 0, 0});
    Strength(me, 10, 100);
    Strength(enemy, 2, 100);
    AICharacterPlayer* brain = RivalBrain(me);
    // Pausing holds back the timed decisions but not an action already running, which is why the
    // throw below still happens.
    me->SetAIPause(true);  // no timed decisions in the way
    AIActionBase* move = brain->GetAction(AIActionRunType::Move);
    move->SetTarget(&enemy->node(), enemy);
    EXPECT_TRUE(move->Run());
    // Set by hand because the action was started directly; normally a decision records which
    // action is running.
    brain->selectAction = AIActionRunType::Move;
    Step(1);
    EXPECT_EQ(me->GetCurrentState(), PlayCharacter::CharacterState::attack) << "in range: it throws";
}

// --- The NPC brain

TEST_F(AICharacterTest, AnNPCsTargetRangeWidensOnceEngagedUntilItIsReadiedAgain) {
    PlayCharacter* npc = MakeReadyFighter(1, {0, 0, 0}, PlayerID::npc);
    PlayCharacter* enemy = MakeReadyFighter(2, {10, 0, 0});
    // Keeps the enemy's own decisions from moving it off the position the test gives it.
    enemy->SetAIPause(true);
    AICharacterNPC* brain = NPCBrain(npc);
    ASSERT_NE(brain, nullptr);
    npc->SetAIPause(true);  // an NPC brain ignores pausing: it goes on deciding

    // Moves the enemy first and then clears the wait, so the next tick decides on the new
    // distance.
    auto decide = [&](float x) {
        enemy->node().SetPosition({x, 0, 0});
        brain->actionWaitTime = 0;
        Step(1);
    };
    decide(10);
    EXPECT_FLOAT_EQ(brain->TargetRange, 8);
    // 10 units is beyond the range of 8, so Stand gets its default 10 plus 20 for the normal
    // state.
    EXPECT_EQ(brain->actionScore[0], 30) << "not engaged: the normal state score";
    decide(7);
    // The template's range 8 plus its warning extra 4. The attack score is then 0 + 30 for the
    // target range + 7 for the warning state; at 7 units the attack range of 3 adds nothing.
    EXPECT_FLOAT_EQ(brain->TargetRange, 12);
    EXPECT_EQ(brain->actionScore[2], 37) << "engaged: target range and warning state";
    decide(11);
    EXPECT_EQ(brain->actionScore[2], 37) << "11 units now count as engaged";
    // Enabling a brain that is already enabled still resets its range, as readying a fighter again
    // does.
    brain->SetEnable(true);
    EXPECT_FLOAT_EQ(brain->TargetRange, 8);
}

TEST_F(AICharacterTest, AnNPCCountsAnEnemyExactlyAtItsAttackRangeAndStrikesIt) {
    PlayCharacter* npc = MakeReadyFighter(1, {0, 0, 0}, PlayerID::npc);
    PlayCharacter* enemy = MakeReadyFighter(2, {3, 0, 0});
    enemy->SetAIPause(true);
    AICharacterNPC* brain = NPCBrain(npc);
    brain->actionWaitTime = 0;
    Step(2);
    // The bonuses add up instead of replacing one another: 100 + 30 + 7. The distance equals the
    // range of 3, so the limit itself is included.
    EXPECT_EQ(brain->actionScore[2], 137) << "attack range, target range, warning state";
    EXPECT_EQ(brain->lastState, "Move") << "an attack is played by the move action";
    EXPECT_EQ(brain->GetAction(AIActionRunType::Move)->attackTarget.get(), enemy);
}

TEST_F(AICharacterTest, AnNPCWhoseAttackEndsWithItsEnemyInReachDecidesAtTheNextTick) {
    PlayCharacter* npc = MakeReadyFighter(1, {0, 0, 0}, PlayerID::npc);
    PlayCharacter* enemy = MakeReadyFighter(2, {2, 0, 0});
    enemy->SetAIPause(true);
    AICharacterNPC* brain = NPCBrain(npc);
    brain->actionWaitTime = 0;
    Step(1);
    ASSERT_EQ(brain->enemy.get(), enemy);
    // A wait far longer than the test, so a decision at the next tick can come only from
    // OnAttackEnd clearing it.
    brain->actionWaitTime = 100;
    brain->OnAttackEnd();
    EXPECT_EQ(brain->enemy.get(), nullptr);
    EXPECT_FLOAT_EQ(brain->actionWaitTime, 0);
    Step(1);
    EXPECT_EQ(brain->enemy.get(), enemy) << "decided again";

    // Out of reach the interval runs on.
    enemy->node().SetPosition({6, 0, 0});
    brain->actionWaitTime = 100;
    brain->OnAttackEnd();
    EXPECT_FLOAT_EQ(brain->actionWaitTime, 100);
}

TEST_F(AICharacterTest, AWanderingNPCInAThinMatchHeadsAwayFromTheWorldOrigin) {
    // Starts off the origin on purpose: the goal is twice the position, and at the origin the way
    // there would have no direction.
    PlayCharacter* npc = MakeReadyFighter(1, {10, 0, 4}, PlayerID::npc);
    AIActionBase* move = NPCBrain(npc)->GetAction(AIActionRunType::Move);
    move->SetTarget(nullptr, nullptr);
    EXPECT_TRUE(move->Run());
    // Aimed at (20, 0, 8): the fighter sets off along (10, 0, 4).
    EXPECT_EQ(static_cast<AIActionNPCMove*>(move)->moveDir, engine::Vec3(10, 0, 4));
    const engine::Vec3 heading = glm::normalize(engine::Vec3(10, 0, 4));
    // The action keeps the full offset, about 10.8 units long, so the fighter's own direction is
    // compared with the normalized one.
    EXPECT_NEAR(glm::dot(npc->moveDir, heading), 1, 1e-4);
}

TEST_F(AICharacterTest, F3ShowsWhatEachReadyBrainIsDoingAboveItsFighterAndHidesItAgain) {
    engine::Layers::Define(5, "UI");
    AIDebug* debug = Manager<AIDebug>("AIDebug", [](AIDebug&) {});
    PlayCharacter* me = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* enemy = MakeReadyFighter(2, {4, 0, 0});
    MakeFighter(3, {40, 0, 0});  // not readied: off the field, not listed
    Strength(me, 10, 100);
    Strength(enemy, 2, 100);
    enemy->SetAIPause(true);
    // Decides once by hand so that the rival has an action and targets to show before the display
    // opens.
    RivalBrain(me)->CheckAIAction();

    engine::Input::InjectKey(engine::KeyCode::F3, true);
    Step(1);
    engine::Input::InjectKey(engine::KeyCode::F3, false);
    ASSERT_TRUE(debug->IsShown());
    ASSERT_EQ(debug->characterList.size(), 2u);
    EXPECT_EQ(debug->characterList[0].character.get(), me);
    ASSERT_GE(debug->textMeshList.size(), 2u);
    // Text and fighter share an index, so this is the line of the first listed fighter, the rival
    // that just decided.
    const std::string& text = debug->textMeshList[0]->text;
    EXPECT_NE(text.find("#1 TestRival [0/" + RivalBrain(me)->lastState + "]"), std::string::npos) << text;
    EXPECT_NE(text.find("doing Move"), std::string::npos) << text;
    EXPECT_NE(text.find("go #2, shoot #2"), std::string::npos) << text;
    EXPECT_NE(debug->textMeshList[1]->text.find("(paused)"), std::string::npos);

    // A tick with the key up lets the second press count as a new one; without it the key would
    // seem held down.
    Step(1);
    engine::Input::InjectKey(engine::KeyCode::F3, true);
    Step(1);
    engine::Input::InjectKey(engine::KeyCode::F3, false);
    EXPECT_FALSE(debug->IsShown());
    // Hiding switches the text nodes off but leaves them in the list, so they can still be looked
    // up here.
    EXPECT_FALSE(debug->textMeshList[0]->node().activeInHierarchy());
}

// Autoplay: the player's own fighter carries the named brain and aims where that brain says, as a
// rival does (a lobber at the point it is given), not by the landing marker a person drags.
TEST_F(AICharacterTest, UnderAutoplayThePlayersFighterCarriesTheBrainAndAimsWhereItSays) {
    PlayCharacter* person = MakeFighter(0, {0, 0, 0}, PlayerID::blue, 2);
    EXPECT_FALSE(person->AICharacterIns) << "a person drives the fighter by default";
    // Takes the first fighter off the field, since the next one is made with the same index and
    // place.
    person->node().SetActive(false);

    ICharacterBrain::PlayerTemplate() = "TestRival";
    PlayCharacter* player = MakeFighter(0, {0, 0, 0}, PlayerID::blue, 2);
    // The name is shared by all fighters, so it is cleared at once to keep it from reaching later
    // ones. The brain is still there after Show and Ready, which shows that it is attached when
    // the fighter is made.
    ICharacterBrain::PlayerTemplate().clear();
    player->Show();
    player->Ready(true);
    ASSERT_NE(RivalBrain(player), nullptr);
    EXPECT_TRUE(RivalBrain(player)->IsEnabled());
    player->OnAttack({0, 0, 4});
    EXPECT_EQ(player->attackTargetPoint, engine::Vec3(0, 0, 4));
}

}  // namespace

/*
 * Drives the fighter component directly: the tests place fighters, feed them input, hits or items,
 * step simulated frames and read the fields back. Ready puts a fighter in play, so tests of
 * movement and combat call it themselves or start from MakeReadyFighter. Movement, knock-back and
 * gem pickup spread over frames and need steps before their results are read, whereas steering and
 * stat queries answer at once. Expected numbers follow from the test model's 200 HP, 20 damage and
 * speed of 5.
 */
#include "game/combat/PlayCharacter.h"

#include <gtest/gtest.h>

#include "FighterFixture.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/DropItem.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/core/CommonFunc.h"
#include "game/core/SceneObjectPool.h"

namespace {

// Constructed during static initialisation, so the brain type is already registered under this
// name when the first rival is made.
const engine::Registration<FakeBrain> fakeBrain("FakeBrain");

using engine::Vec3;
using State = PlayCharacter::CharacterState;

class PlayCharacterTest : public FighterFixture {
protected:
    // The node name matters as well as the component: the pickup test later asks the pool for idle
    // objects under "Gem".
    DropItem* Gem(const Vec3& position, PlayItemType type = PlayItemType::gem) {
        engine::Node* n = engine::Node::Create("Gem");
        n->SetPosition(position);
        auto* item = n->AddComponent<DropItem>();
        item->type = type;
        return item;
    }
    // Degrees about the vertical axis: 0 is +z, 90 is +x and -90 is -x, so steering results can be
    // compared as turns from straight ahead.
    float Heading(const Vec3& v) { return CommonFunc::GetDegree(v); }
};

TEST_F(PlayCharacterTest, CreationBuildsTheCatalogueModelWithTheAbilityRowAndTheStartingGems) {
    PlayCharacter* player = MakeFighter(0, {0, 0, 0});
    ASSERT_TRUE(player->CharacterIns);
    EXPECT_EQ(player->CharacterIns->name(), "TestFighter");
    EXPECT_EQ(player->CharacterIns->parent(), &player->node());
    EXPECT_EQ(player->CharacterIns->GetComponent<PlayCharacterAttribute>()->characterMain.get(), player);
    EXPECT_FLOAT_EQ(player->initScale.x, 1.2f);
    EXPECT_FLOAT_EQ(player->hp, 200);
    EXPECT_FLOAT_EQ(player->GetHP(), 200);
    EXPECT_FLOAT_EQ(player->GetDamage(), 20);
    EXPECT_FLOAT_EQ(player->currentSpeed, 5);
    EXPECT_EQ(player->GetCurrentGemItemCount(), 1);
    EXPECT_EQ(player->node().layer(), 8);
    EXPECT_FLOAT_EQ(player->GetThrowDistance(), 6);
    // The kinematic capsule takes the model's capsule.
    ASSERT_TRUE(player->controller);
    EXPECT_FLOAT_EQ(player->controller->radius, 0.4f);
    EXPECT_FLOAT_EQ(player->controller->height, 1.6f);
    // Hidden until the start sequence shows it; not in play before Ready.
    EXPECT_FALSE(player->CharacterIns->activeSelf());
    EXPECT_FALSE(player->isReady);

    // NPC numbers count from 101 in their own catalogue.
    PlayCharacter* npc = MakeFighter(5, {3, 0, 0}, PlayerID::npc, 101);
    ASSERT_TRUE(npc->CharacterIns);
    EXPECT_EQ(npc->CharacterIns->name(), "TestNPC");
}

// The level's bonus goes into the base values rather than the gem bonus fields: 200 + 20 HP, 20 +
// 2 damage, 5 + 0.5 speed. Creation and reset both run here, so a bonus applied by each of them
// would show as 240 HP.
TEST_F(PlayCharacterTest, AComputerFighterStartsAtItsTableLevelWithThatLevelsBonusOnce) {
    engine::Node* n = engine::Node::Create("Rival");
    auto* rival = n->AddComponent<PlayCharacter>();
    GamePlayCharacterInfo info;
    info.team = PlayerID::red;
    info.playerIndex = 1;
    info.characterNo = 1;
    info.abilityInfo.CharacterLv = 1;
    info.abilityInfo.PlayLv = 3;
    rival->SetCharacterInfo(info);
    rival->CreateCharacter(true);
    rival->ResetCharacter(true);
    EXPECT_EQ(rival->GetLv(), 3);
    EXPECT_FLOAT_EQ(rival->hp, 220);  // level 3's +20 only, not levels 2 and 3 summed
    EXPECT_FLOAT_EQ(rival->damage, 22);
    EXPECT_FLOAT_EQ(rival->currentSpeed, 5.5f);
    EXPECT_FLOAT_EQ(rival->GetHP(), 220);
}

// The player's fighter is one object for every match: what it was doing when the last one ended
// must not follow it into the next (a rival leads its throws by the move direction).
TEST_F(PlayCharacterTest, ANewMatchStartsTheFighterAtRest) {
    PlayCharacter* player = MakeFighter(0, {0, 0, 0});
    player->Show();
    player->Ready(true);
    player->OnMove({1, 0, 0});
    player->AddImpact({0, 0, 5});
    player->OnMoveTarget({3, 0, 3}, false);
    // Guards the checks below: if the fighter had never picked up a direction, finding zero after
    // the reset would prove nothing.
    ASSERT_NE(player->moveDir, engine::Vec3(0));
    player->ResetCharacter(true);
    EXPECT_EQ(player->moveDir, engine::Vec3(0));
    EXPECT_EQ(player->frontDir, engine::Vec3(0));
    EXPECT_EQ(player->impact, engine::Vec3(0));
    EXPECT_TRUE(player->moveTargetList.empty());
}

// The brain lives on a node below the rival and stays disabled until Ready, which also hands it
// its fighter. Index 0 gets neither a brain nor a move target.
TEST_F(PlayCharacterTest, AComputerFighterCarriesItsBrainAndTellsItOfReadinessAttacksAndDeath) {
    PlayCharacter* player = MakeFighter(0, {0, 0, 0});
    EXPECT_FALSE(player->AICharacterIns);
    EXPECT_FALSE(player->moveTarget);

    PlayCharacter* rival = MakeFighter(1, {0, 0, 10});
    FakeBrain* brain = BrainOf(rival);
    ASSERT_NE(brain, nullptr);
    EXPECT_TRUE(brain->node().IsChildOf(rival->node()));
    ASSERT_TRUE(rival->moveTarget);
    EXPECT_FALSE(brain->enabledFlag);

    rival->Show();
    rival->Ready(true);
    EXPECT_EQ(brain->fighter.get(), rival);
    EXPECT_TRUE(brain->enabledFlag);
    rival->SetAIPause(true);
    EXPECT_TRUE(brain->paused);
    rival->SetAIPause(false);

    rival->OnAttack({0, 0, 1});
    // One point of damage leaves the rival alive, so the cancel comes from the hit and not from
    // death.
    rival->Attacked(-1, 1, true);  // a hit during the throw cancels the brain's attack
    EXPECT_EQ(brain->attackCancels, 1);
    // Long enough for the throw to finish. The end is still reported once, although the attack was
    // cancelled on the way.
    StepSeconds(0.6f);
    EXPECT_EQ(brain->attackEnds, 1);
    // 1000 damage is far beyond the 200 HP, so this hit kills, and death switches the brain off.
    rival->Attacked(-1, 1000, true);
    EXPECT_FALSE(brain->enabledFlag);
}

TEST_F(PlayCharacterTest, StatQueriesMeasureAgainstBaseAndBonus) {
    PlayCharacter* f = MakeFighter(1, {0, 0, 0});
    f->hp = 100, f->HPAdd = 50, f->currentHP = 75;
    // Health as a percentage of the base plus the bonus: 75 of 100 + 50 is 50. Measured against
    // the base alone it would be 75.
    EXPECT_FLOAT_EQ(f->GetHPAI(), 50);
    EXPECT_FLOAT_EQ(f->GetHP(0.5f), 75);
    f->damageAdd = 5;
    EXPECT_FLOAT_EQ(f->GetDamage(), 25);
    EXPECT_FLOAT_EQ(f->GetDamageAI(), 20);
}

TEST_F(PlayCharacterTest, MovesAtItsSpeedFacingTheStickAndOnlyWhileReady) {
    PlayCharacter* f = MakeFighter(0, {0, 0, 0});
    f->OnMove({1, 0, 0});
    Step(30);
    EXPECT_FLOAT_EQ(f->node().position().x, 0) << "a fighter that is not ready ignores the stick";

    f->Show();
    f->Ready(false);
    f->OnMove({2, 0, 0});  // any length: the direction counts
    EXPECT_EQ(f->GetCurrentMoveState(), PlayCharacter::CharacterMoveState::move);
    EXPECT_NEAR(f->node().eulerAngles().y, 90, 0.01f);
    StepSeconds(1);
    // Speed 5 for one second. Had the stick's length of 2 counted, the fighter would be near 10.
    EXPECT_NEAR(f->node().position().x, 5, 0.1f);
    f->OnStand();
    const float stopped = f->node().position().x;
    Step(30);
    EXPECT_FLOAT_EQ(f->node().position().x, stopped);
    EXPECT_EQ(f->GetCurrentMoveState(), PlayCharacter::CharacterMoveState::stand);
}

// CheckFloor returns the first open direction in a fixed order: straight on, +60, -60, +120, -120,
// then straight back. Walls are added a few at a time so that each stage has to fall through to
// the next candidate.
TEST_F(PlayCharacterTest, CheckFloorTriesSixtyThenHundredTwentyDegreesEachWayThenTurnsBack) {
    PlayCharacter* f = MakeFighter(1, {0, 0, 0});
    const Vec3 ahead(0, 0, 1);
    EXPECT_EQ(f->CheckFloor(ahead, 2), ahead) << "nothing in the way";

    // Places a wall 1.5 units from the fighter on the given heading: inside a probe of 2, outside
    // a probe of 1.
    auto wallAt = [&](float heading) { return Wall(CommonFunc::GetVectorFromDegree(heading) * 1.5f); };
    engine::Node* front = wallAt(0);
    engine::Node* right60 = wallAt(60);
    // Each batch of walls is followed by a step before the next probe, so that physics has taken
    // in the new boxes.
    Step(1);
    EXPECT_NEAR(Heading(f->CheckFloor(ahead, 2)), -60, 0.01f);
    EXPECT_EQ(f->CheckFloor(ahead, 1), ahead) << "a wall beyond the probe does not count";

    engine::Node* left60 = wallAt(-60);
    Step(1);
    // -120 is open here too, so this result also fixes that the positive side is tried first.
    EXPECT_NEAR(Heading(f->CheckFloor(ahead, 2)), 120, 0.01f);
    wallAt(120);
    wallAt(-120);
    Step(1);
    const Vec3 back = f->CheckFloor(ahead, 2);
    EXPECT_NEAR(back.z, -1, 1e-5f);
    EXPECT_NEAR(back.x, 0, 1e-5f);
    (void)front, (void)right60, (void)left60;
}

TEST_F(PlayCharacterTest, MoveTargetProbesFiveUnitsForAnAttackTargetAndTwoOtherwise) {
    PlayCharacter* f = MakeReadyFighter(1, {0, 0, 0});
    // At 3.5 units the wall lies between the two probe lengths: the 2-unit probe misses it and the
    // fighter goes straight on, the 5-unit one meets it and turns to the first free side, +60.
    Wall({0, 0, 3.5f});
    Step(1);
    f->OnMoveTarget({0, 0, 10}, false);
    EXPECT_NEAR(Heading(f->moveDir), 0, 0.01f);
    f->OnMoveTarget({0, 0, 10}, true);
    EXPECT_NEAR(Heading(f->moveDir), 60, 0.01f);
}

// Once the area is shrinking, a fighter farther from the centre than the radius less 4 ignores its
// target. With radius 10 the limit is 6: at x = 8 it turns to -90, towards the origin, and at x =
// 5 it follows its target again.
TEST_F(PlayCharacterTest, OutsideTheShrinkingAreaAFighterHeadsForItsCentreWhateverItIsTold) {
    PlayCharacter* f = MakeReadyFighter(1, {8, 0, 0});
    match.arena.radius = 10;
    f->OnMoveTarget({8, 0, 20}, false);
    EXPECT_NEAR(Heading(f->moveDir), 0, 0.01f) << "the area does not steer before it shows";
    // 8 units from the centre of a 10-unit area is beyond its size less 4.
    match.arena.shrinking = true;
    f->OnMoveTarget({8, 0, 20}, false);
    EXPECT_NEAR(Heading(f->moveDir), -90, 0.01f);
    EXPECT_FLOAT_EQ(f->moveDir.y, 0);
    f->node().SetPosition({5, 0, 0});
    f->OnMoveTarget({5, 0, 20}, false);
    EXPECT_NEAR(Heading(f->moveDir), 0, 0.01f);
}

TEST_F(PlayCharacterTest, KnockBackPushesThroughTheCapsuleAndDiesAway) {
    PlayCharacter* light = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* heavy = MakeReadyFighter(2, {0, 0, 20});
    heavy->mass = 2;
    light->AddImpact({10, 0, 0});
    heavy->AddImpact({10, 0, 0});
    StepSeconds(1);
    // 10 units/s decaying by five times the frame time each frame, cut below 0.2: about 2 units.
    EXPECT_NEAR(light->node().position().x, 1.96f, 0.05f);
    // Mass divides the push, so this one starts at 5 units/s. The path is the start speed over the
    // decay rate, 5 / 5 = 1, less the tail lost below 0.2, 0.2 / 5 = 0.04, which gives about 0.96.
    EXPECT_NEAR(heavy->node().position().x, 0.95f, 0.05f);
    const float settled = light->node().position().x;
    StepSeconds(1);
    EXPECT_FLOAT_EQ(light->node().position().x, settled);

    // A wall in the way stops the push.
    PlayCharacter* blocked = MakeReadyFighter(3, {0, 0, -20});
    Wall({1.5f, 0, -20}, {0.5f, 3, 4});
    Step(1);
    // With nothing in the way this push would carry the fighter to about 1.96, as it did the light
    // one, so ending short of 0.9 shows that the wall held it.
    blocked->AddImpact({10, 0, 0});
    StepSeconds(1);
    EXPECT_LT(blocked->node().position().x, 0.9f);  // the wall's face less the capsule radius
}

TEST_F(PlayCharacterTest, HeightLockPutsTheFighterBackToItsStartHeight) {
    PlayCharacter* locked = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* free = MakeReadyFighter(2, {5, 0, 0});
    locked->SetHeightLock(true);
    Step(1);
    locked->node().SetPosition({0, 2, 0});
    free->node().SetPosition({5, 2, 0});
    Step(1);
    EXPECT_FLOAT_EQ(locked->node().position().y, 0);
    // The unlocked fighter stays where it was put, so the return to 0 above is the lock's doing
    // and not a general pull to the floor.
    EXPECT_FLOAT_EQ(free->node().position().y, 2);
}

TEST_F(PlayCharacterTest, AGemIsDrawnInWithinASecondAndGrowthKeepsTheHealthShare) {
    PlayCharacter* f = MakeReadyFighter(1, {0, 0, 0});
    f->currentHP = 100;  // of 200
    // The fighter carries one gem; with this one it has 6 of the 1..11 growth range: halfway.
    f->currentGemItemCount = 5;
    DropItem* gem = Gem({30, 0, 0});
    int answer = -1;
    // The answer comes at once, 1 for accepted, and the item leaves the arena's list in the same
    // call. The gem count rises only when the item reaches the fighter; until then it waits in
    // getGemList.
    f->GetItem(gem, [&](int r) { answer = r; });
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(match.arena.removed.size(), 1u);
    EXPECT_EQ(match.arena.removed[0], gem);
    EXPECT_EQ(f->getGemList.size(), 1u);

    Step(10);
    EXPECT_EQ(f->GetCurrentGemItemCount(), 5) << "still on its way";
    EXPECT_GT(gem->node().position().x, 0.3f);
    EXPECT_LT(gem->node().position().x, 30);
    // With the ten steps above, 62 frames have now run, just over the second allowed.
    Step(52);  // one second of game time at the latest, however far it started
    EXPECT_EQ(f->GetCurrentGemItemCount(), 6);
    EXPECT_TRUE(f->getGemList.empty());
    EXPECT_FALSE(gem->node().activeSelf());
    // The collected gem is deactivated and handed back to the pool for reuse, not destroyed.
    EXPECT_EQ(SceneObjectPool::instance()->IdleCount("Gem"), 1u);

    // (6 - 1) / (11 - 1) = 0.5 of the growth: 100 more HP, 5 more damage and 1.5 times the scale.
    // The health share of 100 / 200 is kept, so the current HP becomes half of 300.
    EXPECT_FLOAT_EQ(f->HPAdd, 100);
    EXPECT_FLOAT_EQ(f->GetHP(), 150);
    EXPECT_FLOAT_EQ(f->damageAdd, 5);
    EXPECT_NEAR(f->CharacterIns->localScale().x, 1.2f * 1.5f, 1e-5f);
}

TEST_F(PlayCharacterTest, GemsGiveNoGrowthWhereTheArenaDoesNotScaleFighters) {
    match.arena.useCharacterScale = false;
    PlayCharacter* f = MakeReadyFighter(1, {0, 0, 0});
    f->currentGemItemCount = 5;
    // The gem lies close enough to arrive within two steps. No callback is given, and the pickup
    // has to work without one.
    f->GetItem(Gem({0.1f, 0, 0}), nullptr);
    Step(2);
    EXPECT_EQ(f->GetCurrentGemItemCount(), 6);
    EXPECT_FLOAT_EQ(f->HPAdd, 0);
    EXPECT_NEAR(f->CharacterIns->localScale().x, 1.2f, 1e-5f);
}

TEST_F(PlayCharacterTest, NPCsAndTheDeadRefuseEveryPickup) {
    PlayCharacter* npc = MakeReadyFighter(3, {0, 0, 0}, PlayerID::npc);
    PlayCharacter* dead = MakeReadyFighter(1, {5, 0, 0});
    dead->Attacked(-1, 1000, true);
    for (PlayCharacter* f : {npc, dead}) {
        // Starts at a value that is neither accepted nor refused, so a callback that never ran
        // would fail the check too.
        int answer = -1;
        f->GetItem(Gem(f->node().position()), [&](int r) { answer = r; });
        EXPECT_EQ(answer, 0);
        EXPECT_TRUE(f->getGemList.empty());
    }
    EXPECT_TRUE(match.arena.removed.empty());
}

// The rival walks past an identical row of volumes 20 units away. The counters are shared by the
// match, so a total of 1 each shows that the rival set off none, and that the player's frames
// spent inside a volume count as a single visit.
TEST_F(PlayCharacterTest, TheTownsVolumesCallTheHealerTrainerAndGateForThePlayerOnly) {
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 20});
    for (auto [tag, x] : {std::pair{"TownHealer", 3.0f}, {"TownAbility", 6.0f}, {"TownGate", 9.0f}}) {
        engine::Node* volume = Wall({x, 0, 0}, {1, 3, 1});
        volume->SetLayer(0);
        volume->SetTag(tag);
        // As triggers the boxes report contact without blocking, so the fighter can walk through
        // one to reach the next.
        volume->GetComponent<engine::BoxCollider>()->isTrigger = true;
        engine::Node* far = Wall({x, 0, 20}, {1, 3, 1});
        far->SetLayer(0);
        far->SetTag(tag);
        far->GetComponent<engine::BoxCollider>()->isTrigger = true;
    }
    player->OnMove({1, 0, 0});
    rival->OnMove({1, 0, 0});
    // Two seconds at speed 5 cover 10 units, enough to enter the volumes at 3, 6 and 9.
    StepSeconds(2);
    EXPECT_EQ(match.healer, 1);
    EXPECT_EQ(match.ability, 1);
    EXPECT_EQ(match.nextStep, 1);
}

}  // namespace

/*
 * Plays PlayCharacter through attacks, status effects, damage, death, respawn and level-ups in the
 * fixture's world. A test makes fighters, calls combat methods or sets fields directly, steps the
 * world and then compares the fighter's fields with what FakeMatch and the HUD recorded. The
 * expected numbers follow from the fixture: 200 health, 20 damage, speed 5, throw range 6 and a
 * reload of 2 s. Attackers are named by player index, 0 being the player and -1 nobody. Waits end
 * a few frames before or after a limit, so that rounding to frames does not decide a result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FighterFixture.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttackCollider.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/core/SceneObjectPool.h"

namespace {

using engine::Vec3;
using State = PlayCharacter::CharacterState;

class PlayCharacterCombatTest : public FighterFixture {
protected:
    // The thrown weapons out in the world (active copies of the weapon template).
    std::vector<engine::Node*> WeaponsOut() {
        // Taken afresh at each call, since weapons come and go as the world steps.
        std::vector<engine::Node*> out;
        engine::World::Get().ForEachRoot([&](engine::Node& root) { Collect(root, out); });
        return out;
    }
    void Collect(engine::Node& node, std::vector<engine::Node*>& out) {
        // An inactive node ends the search of its whole branch, so weapons put away in a pool are
        // not counted.
        if (!node.activeInHierarchy()) return;
        // Matches knives alone; lobbed pots are followed through the thrower's throwWeaponList.
        if (node.name() == "TestKnife") out.push_back(&node);
        for (int i = 0; i < node.childCount(); ++i) Collect(*node.child(i), out);
    }
    // Looks the renderer up by the child's name, so it works only for models written by the
    // fixture, which have a "Body".
    const engine::MeshRenderer* BodyLook(PlayCharacter* f) {
        return f->CharacterIns->FindChild("Body")->GetComponent<engine::MeshRenderer>();
    }
};

TEST_F(PlayCharacterCombatTest, ReloadTimeIsTheThrowTermOverTheReloadSpeed) {
    struct Case {
        float reloadSpeedPer, seconds;
    };
    // The speed is a percentage: 2 s / 1.25 = 1.6 s and 2 s / 2 = 1 s.
    for (Case c : {Case{100, 2}, Case{125, 1.6f}, Case{200, 1}}) {
        SCOPED_TRACE(c.reloadSpeedPer);
        PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 0});
        rival->weaponAbility->reloadSpeedPer = c.reloadSpeedPer;
        rival->OnAttack({0, 0, 3});
        EXPECT_TRUE(rival->attackNow);
        EXPECT_EQ(rival->GetCurrentState(), State::attack);
        EXPECT_FLOAT_EQ(rival->attackStartTime, c.seconds);
        // attackWaitTime is the full length of the reload, while attackStartTime starts there and
        // runs down to 0.
        EXPECT_FLOAT_EQ(rival->attackWaitTime, c.seconds);
        // A straight weapon aims along the normalised direction, out to the throw range.
        EXPECT_EQ(rival->attackTargetPoint, Vec3(0, 0, 6));

        // Stops about six frames before the reload ends. For the first case that is 114 of 120
        // frames, and the seven frames stepped later bring it to 121, just past the end.
        StepSeconds(c.seconds - 0.1f);
        rival->OnAttackStop();
        rival->OnAttack({3, 0, 0});
        EXPECT_TRUE(rival->attackTry) << "asking during the reload only records the wish";
        EXPECT_EQ(rival->attackTargetPoint, Vec3(0, 0, 6));
        EXPECT_GT(rival->attackStartTime, 0);
        Step(7);
        rival->OnAttack({3, 0, 0});
        // The length of the direction does not matter: (3, 0, 0) becomes (1, 0, 0) times the range
        // of 6.
        EXPECT_EQ(rival->attackTargetPoint, Vec3(6, 0, 0));
        EXPECT_FLOAT_EQ(rival->attackStartTime, c.seconds);
        // The list is emptied before the fighter is destroyed, and the next case builds another
        // fighter with the same index, which lookups must not confuse with this one.
        match.live.clear();
        engine::DestroyImmediate(&rival->node());
    }
}

TEST_F(PlayCharacterCombatTest, ATapWithNobodyWithinAHundredUnitsThrowsNothingAndStartsNoReload) {
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 150});
    // So short a direction counts as a tap, which leaves the aiming to the fighter. The rival at
    // 150 is beyond the search range of 100, so only the wish is recorded.
    player->OnAttack({0.1f, 0, 0});
    EXPECT_TRUE(player->attackTry);
    EXPECT_FALSE(player->attackNow);
    EXPECT_EQ(player->GetCurrentState(), State::none);
    EXPECT_FLOAT_EQ(player->attackStartTime, 0);
    StepSeconds(1);
    EXPECT_TRUE(WeaponsOut().empty());

    // Within range the tap turns to the rival, starts the reload and the throw leaves the hand.
    rival->node().SetPosition({0, 0, 50});
    player->OnAttack({0.1f, 0, 0});
    EXPECT_TRUE(player->attackNow);
    EXPECT_FLOAT_EQ(player->attackStartTime, 2);
    // The rival stands straight along +z, so facing it means a yaw of 0.
    EXPECT_NEAR(player->node().eulerAngles().y, 0, 0.01f);
    // The target is the end of the throw range in the rival's direction, not the rival itself 50
    // units away.
    EXPECT_EQ(player->attackTargetPoint, Vec3(0, 0, 6));
    Step(14);  // the throw event sits 0.2 s into the clip
    EXPECT_EQ(WeaponsOut().size(), 1u);
    // With the 14 frames before, this makes about 0.63 s: past the 0.5 s clip but well within the
    // 2 s reload.
    StepSeconds(0.4f);
    EXPECT_FALSE(player->attackNow) << "the clip's end finishes the attack";
    EXPECT_EQ(player->GetCurrentState(), State::none);
    EXPECT_GT(player->attackStartTime, 0) << "the reload runs on after the animation";
}

TEST_F(PlayCharacterCombatTest, SideAndBackThrowsReleaseFourWeaponsFromOneAttack) {
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 0});
    // The value 3 adds side and back throws to the forward one, four weapons in all.
    rival->weaponAbility->throwDir = 3;
    rival->OnAttack({0, 0, 1});
    Step(14);
    const std::vector<engine::Node*> weapons = WeaponsOut();
    ASSERT_EQ(weapons.size(), 4u);
    for (engine::Node* w : weapons) {
        // Released from above the capsule, at the template's own scale.
        EXPECT_NEAR(w->localScale().x, 0.5f, 1e-5f);
        EXPECT_NEAR(w->position().y, 1, 1e-4f);
    }
    // A bigger weapon skill enlarges the next ones.
    rival->weaponAbility->weaponSize = 150;
    // Back to the plain forward throw, so that the size is the one thing that differs in the next
    // attack.
    rival->weaponAbility->throwDir = 0;
    // Lets the 2 s reload run out; without the wait the next OnAttack would only record a wish.
    StepSeconds(2);
    rival->OnAttack({0, 0, 1});
    Step(14);
    bool enlarged = false;
    // Accepts one match among all knives found, so a weapon left from the first attack would not
    // disturb it. 0.5 times 150 % is 0.75.
    for (engine::Node* w : WeaponsOut()) enlarged = enlarged || std::abs(w->localScale().x - 0.75f) < 1e-5f;
    EXPECT_TRUE(enlarged);
}

TEST_F(PlayCharacterCombatTest, LobbedWeaponsAimAtAPointInRangeAndVanishWithTheirThrowersDeath) {
    // Character number 2 carries the pot. MakeReadyFighter has no parameter for it, hence the
    // separate Show and Ready.
    PlayCharacter* lobber = MakeFighter(1, {0, 0, 0}, PlayerID::red, 2);
    lobber->Show();
    lobber->Ready(true);
    lobber->OnAttack({0, 0, 4});
    EXPECT_EQ(lobber->attackTargetPoint, Vec3(0, 0, 4)) << "a point within range is aimed at as it is";
    Step(14);
    ASSERT_EQ(lobber->throwWeaponList.size(), 1u);
    // Long enough to reload, yet shorter than the 40 / 12 = 3.3 s the first pot stays, so both
    // pots are in the list after the second throw.
    StepSeconds(2);
    lobber->OnAttack({0, 0, 10});
    EXPECT_EQ(lobber->attackTargetPoint, Vec3(0, 0, 6)) << "farther points are pulled in to the throw range";
    Step(14);
    ASSERT_EQ(lobber->throwWeaponList.size(), 2u);
    // Copied before the death, which empties the fighter's own list and would leave nothing to
    // check.
    const std::vector<engine::Ref<engine::Node>> lying = lobber->throwWeaponList;

    // 1000 is far more than the 200 health, and -1 credits nobody with the kill.
    lobber->Attacked(-1, 1000, true);
    EXPECT_TRUE(lobber->throwWeaponList.empty());
    for (const auto& w : lying) {
        ASSERT_TRUE(w);
        EXPECT_FALSE(w->activeSelf());
        // The pots are handed back to the pool to be used again, not destroyed.
        EXPECT_EQ(w->parent(), &SceneObjectPool::instance()->node());
    }
}

TEST_F(PlayCharacterCombatTest, ClearHandsBackTheStatusEffectsAndStopsTheirRoutines) {
    // At x = 20 the fighter is outside the area's radius of 10, which costs nothing until
    // shrinking is switched on below.
    PlayCharacter* f = MakeReadyFighter(1, {20, 0, 0});
    EffectManager* fx = EffectManager::instance();
    f->SetSlow(5, 50);
    f->OnPoison(2, 5, 10);
    // Ten poison effects lie ready in the pool, and the one on the fighter leaves nine.
    EXPECT_EQ(fx->IdleCount(EffectManager::EffectType::Poison), 9u);
    f->Stop();
    f->Clear();
    EXPECT_FALSE(f->IsSlow);
    EXPECT_FALSE(f->EffectSlow);
    EXPECT_FALSE(f->EffectPoison);
    EXPECT_FALSE(f->EffectHeal);
    for (auto type : {EffectManager::EffectType::IceSlow, EffectManager::EffectType::Poison,
                      EffectManager::EffectType::Heal})
        EXPECT_EQ(fx->IdleCount(type), 10u);
    match.arena.shrinking = true;  // the area check went with the clean-up too
    // A surviving area check would take 50 every half second and a surviving poison 10 every
    // second, so full health after two seconds shows that both routines are gone.
    StepSeconds(2);
    EXPECT_FLOAT_EQ(f->GetHP(), 200);
}

TEST_F(PlayCharacterCombatTest, SpawnInvulnerabilityBlinksForThreeSecondsUnlessReadyEndsIt) {
    // Not MakeReadyFighter, since its Ready call would end the invulnerability this test is about.
    PlayCharacter* player = MakeFighter(0, {0, 0, 0});
    // Remembered before Show, while the model still wears its ordinary material.
    const auto normal = BodyLook(player)->sharedMaterial;
    player->Show();
    EXPECT_TRUE(player->Immortal());
    // Attacked returns 0 when nothing happens, 1 for a wound and 2 for a kill.
    EXPECT_EQ(player->Attacked(1, 50, true), 0);
    EXPECT_FLOAT_EQ(player->GetHP(), 200);

    bool blinked = false, shadowKept = true;
    // The look alternates, so a single glance could fall between two blinks; it is sampled on each
    // of 60 frames. The shadow must keep its own material on all of them.
    for (int i = 0; i < 60; ++i) {
        Step(1);
        blinked = blinked || BodyLook(player)->sharedMaterial == immortalLook;
        shadowKept =
            shadowKept &&
            player->CharacterIns->FindChild("Shadow")->GetComponent<engine::MeshRenderer>()->sharedMaterial !=
                immortalLook;
    }
    EXPECT_TRUE(blinked);
    EXPECT_TRUE(shadowKept);

    StepSeconds(1);  // two seconds after Show, as the start sequence does
    player->Ready(false);
    EXPECT_FALSE(player->Immortal());
    EXPECT_EQ(BodyLook(player)->sharedMaterial, normal);
    EXPECT_EQ(player->Attacked(1, 50, true), 1);
    // Four seconds after Show, beyond the natural end, so a blink routine still running would have
    // had time to swap the material again.
    StepSeconds(2);
    EXPECT_EQ(BodyLook(player)->sharedMaterial, normal);

    // Left alone it ends on its own after three seconds, normal look restored.
    player->Show();
    // 174 frames, then 12 more, put the checks at 2.9 s and 3.1 s, on either side of the three
    // seconds.
    StepSeconds(2.9f);
    EXPECT_TRUE(player->Immortal());
    StepSeconds(0.2f);
    EXPECT_FALSE(player->Immortal());
    EXPECT_EQ(BodyLook(player)->sharedMaterial, normal);
}

TEST_F(PlayCharacterCombatTest, RespawnBringsThePlayerBackAtASpawnPointInvulnerable) {
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    // Death hides the model and switches the controller off; the respawn below has to undo both.
    player->Attacked(1, 500, true);
    ASSERT_EQ(player->GetCurrentState(), State::die);
    EXPECT_FALSE(player->CharacterIns->activeSelf());
    EXPECT_FALSE(player->controller->enabled());

    match.state = GamePlayState::gameend;
    player->Respawn(true);
    EXPECT_EQ(player->GetCurrentState(), State::die) << "only during play";

    match.state = GamePlayState::play;
    // Away from where the fighter died, so the position check proves that the arena was asked.
    match.arena.spawn = {4, 0, -3};
    player->Respawn(true);
    EXPECT_EQ(player->GetCurrentState(), State::none);
    EXPECT_EQ(player->node().position(), Vec3(4, 0, -3));
    EXPECT_FLOAT_EQ(player->GetHP(), 200);
    EXPECT_TRUE(player->CharacterIns->activeSelf());
    EXPECT_TRUE(player->controller->enabled());
    EXPECT_TRUE(player->Immortal());
    // The refused attempt at the game's end was not reported; only the real respawn counts.
    EXPECT_EQ(match.respawned, 1);
}

TEST_F(PlayCharacterCombatTest, ALevelUpEventGivesOneBonusAndOneOfferHoweverManyLevelsItSpans) {
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 10});
    config->enemyExpInPlay = 260;  // from 0: past the thresholds of levels 2 (100) and 3 (250)
    const float hpBefore = player->hp;

    rival->Attacked(0, 1000, true);
    EXPECT_EQ(player->GetKillCount(), 1);
    EXPECT_EQ(player->GetLv(), 3);
    // 200 + 20 = 220. Had level 2's bonus been added too, it would be 230.
    EXPECT_FLOAT_EQ(player->hp, hpBefore + 20) << "level 3's bonus once, not level 2's as well";
    EXPECT_FLOAT_EQ(player->damage, 22);
    // The first offer goes straight to the HUD, so the queue stays empty.
    EXPECT_TRUE(hud->showSelectSkill);
    EXPECT_TRUE(player->selectSkillList.empty()) << "a second offer would have been queued";

    // The next level-up, while that choice is still open, waits its turn.
    PlayCharacter* second = MakeReadyFighter(2, {0, 0, -10});
    // A second kill brings the experience to 260 + 260 = 520, past the 500 needed for level 4.
    second->Attacked(0, 1000, true);
    EXPECT_EQ(player->GetLv(), 4);
    EXPECT_EQ(player->selectSkillList.size(), 1u);
    EXPECT_FLOAT_EQ(player->hp, hpBefore + 20 + 40);

    // A computer fighter only counts its kills.
    hud->showSelectSkill = false;
    PlayCharacter* killer = MakeReadyFighter(3, {0, 0, 20});
    PlayCharacter* victim = MakeReadyFighter(4, {0, 0, 30});
    victim->Attacked(3, 1000, true);
    EXPECT_EQ(killer->GetKillCount(), 1);
    // Experience stays at 0 although the kill was counted, so no level-up can follow.
    EXPECT_EQ(killer->exp, 0);
    EXPECT_EQ(player->GetLv(), 4);
    EXPECT_FALSE(hud->showSelectSkill);
}

TEST_F(PlayCharacterCombatTest, ASlowUsesTheBaseSpeedSoItAlsoEndsTheMoveSpeedBonus) {
    PlayCharacter* f = MakeReadyFighter(1, {0, 0, 0});
    // The move-speed skill's bonus: 20 % on a base speed of 5.
    f->addSpeed = 1;
    // 5 plus the bonus of 1, written in directly instead of going through the skill.
    f->currentSpeed = 6;
    f->SetSlow(1, 50);
    EXPECT_TRUE(f->IsSlow);
    // Half of the base speed 5. Half of the boosted 6 would have been 3.
    EXPECT_FLOAT_EQ(f->currentSpeed, 2.5f);
    ASSERT_TRUE(f->EffectSlow);
    EXPECT_EQ(f->EffectSlow->parent(), &f->node());

    f->OnMoveTarget({0, 0, 100}, false);
    StepSeconds(0.5f);
    // Half a second at 2.5 units per second covers 1.25 units, which shows that movement really
    // uses the slowed speed.
    EXPECT_NEAR(f->node().position().z, 1.25f, 0.05f);
    // Makes 1.1 s in all, just past the one-second slow.
    StepSeconds(0.6f);
    EXPECT_FALSE(f->IsSlow);
    EXPECT_FALSE(f->EffectSlow);
    EXPECT_FLOAT_EQ(f->currentSpeed, 5) << "back to the base speed, without the bonus";

    // A new slow replaces the running one and starts its time again.
    f->SetSlow(1, 50);
    StepSeconds(0.8f);
    f->SetSlow(1, 20);
    // The percentage is the share of speed that is kept, so 20 leaves 5 * 0.2 = 1.
    EXPECT_FLOAT_EQ(f->currentSpeed, 1);
    StepSeconds(0.8f);
    // The first slow would have ended 0.6 s ago, so this one is running on its own time.
    EXPECT_TRUE(f->IsSlow);
    StepSeconds(0.3f);
    EXPECT_FALSE(f->IsSlow);
}

TEST_F(PlayCharacterCombatTest, PoisonTicksOnceASecondAndAKillByPoisonIsThePoisoners) {
    PlayCharacter* poisoner = MakeReadyFighter(1, {0, 0, 0});
    PlayCharacter* victim = MakeReadyFighter(2, {0, 0, 10});
    // The arguments are the poisoner's index, the duration in seconds and the damage per tick.
    victim->OnPoison(1, 3.5f, 10);
    ASSERT_TRUE(victim->EffectPoison);
    // The first tick comes after a full second, not at once: nothing at 0.95 s, 10 lost by 1.05 s.
    StepSeconds(0.95f);
    EXPECT_FLOAT_EQ(victim->GetHP(), 200);
    StepSeconds(0.1f);
    EXPECT_FLOAT_EQ(victim->GetHP(), 190);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(victim->GetHP(), 180);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(victim->GetHP(), 170);
    // Reaches 3.55 s. The ticks fell at 1, 2 and 3 s, and the remaining half second brings no
    // fourth.
    StepSeconds(0.5f);
    EXPECT_FALSE(victim->EffectPoison) << "over after 3.5 s";
    StepSeconds(1);
    EXPECT_FLOAT_EQ(victim->GetHP(), 170);

    // 15 falls to 5 at the first tick and the second one kills, so 2.1 s are enough.
    victim->currentHP = 15;
    victim->OnPoison(1, 3.5f, 10);
    StepSeconds(2.1f);
    EXPECT_EQ(victim->GetCurrentState(), State::die);
    ASSERT_EQ(match.deaths.size(), 1u);
    EXPECT_EQ(match.deaths[0].second, 1);
    // The kill is credited by index, although the poisoner never struck a blow.
    EXPECT_EQ(poisoner->GetKillCount(), 1);
    EXPECT_FALSE(victim->EffectPoison);
}

TEST_F(PlayCharacterCombatTest, OutsideTheBattleAreaAFighterLosesFiftyEveryHalfSecondToNobody) {
    // 20 from the centre is outside the radius of 10, while the other fighter at 2 is well inside.
    PlayCharacter* outside = MakeReadyFighter(1, {20, 0, 0});
    PlayCharacter* inside = MakeReadyFighter(2, {2, 0, 0});
    StepSeconds(1);
    EXPECT_FLOAT_EQ(outside->GetHP(), 200) << "no damage before the area shows";

    match.arena.shrinking = true;
    // 33 frames contain one half-second tick, and the 30 after them one more.
    StepSeconds(0.55f);
    EXPECT_FLOAT_EQ(outside->GetHP(), 150);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(outside->GetHP(), 100);
    EXPECT_FLOAT_EQ(inside->GetHP(), 200);
    // Two further ticks take the last 100, and reaching exactly 0 is death.
    StepSeconds(1);
    EXPECT_EQ(outside->GetCurrentState(), State::die);
    ASSERT_EQ(match.deaths.size(), 1u);
    EXPECT_EQ(match.deaths[0].first, outside);
    EXPECT_EQ(match.deaths[0].second, -1);
    StepSeconds(1);
    // A check still running would report the same fighter again, about twice a second.
    EXPECT_EQ(match.deaths.size(), 1u) << "the check stops with the death";
}

TEST_F(PlayCharacterCombatTest, DeathReportsTheKillerAndLeavesNothingBehind) {
    PlayCharacter* player = MakeReadyFighter(0, {0, 0, 0});
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 5});
    // Long effects are placed first so that the death has something to clean up; with 5 s each
    // they could not have ended by themselves.
    rival->SetSlow(5, 50);
    rival->OnPoison(2, 5, 1);
    EXPECT_EQ(rival->Attacked(0, 37.9f, true), 1);
    EXPECT_FLOAT_EQ(rival->GetHP(), 200 - 37.9f);
    // The same expression as the health left, so the result is exactly 0 and not merely close to
    // it.
    EXPECT_EQ(rival->Attacked(0, 200 - 37.9f, true), 2) << "exactly down to 0 kills";
    EXPECT_EQ(rival->GetCurrentState(), State::die);
    EXPECT_FLOAT_EQ(rival->GetHP(), 0);
    ASSERT_EQ(match.deaths.size(), 1u);
    EXPECT_EQ(match.deaths[0].first, rival);
    EXPECT_EQ(match.deaths[0].second, 0);
    EXPECT_EQ(player->GetKillCount(), 1);
    EXPECT_FALSE(rival->CharacterIns->activeSelf());
    EXPECT_FALSE(rival->controller->enabled());
    EXPECT_FALSE(rival->IsSlow);
    EXPECT_FALSE(rival->EffectSlow);
    EXPECT_FALSE(rival->EffectPoison);

    // The dead take no more damage, slows or poison.
    EXPECT_EQ(rival->Attacked(0, 10, true), 0);
    // Both calls are ignored, because a dead fighter would otherwise carry effects into its next
    // life.
    rival->SetSlow(1, 50);
    rival->OnPoison(0, 1, 1);
    EXPECT_FALSE(rival->IsSlow);
    EXPECT_FALSE(rival->EffectPoison);
    EXPECT_EQ(match.deaths.size(), 1u);
}

TEST_F(PlayCharacterCombatTest, AnNPCsHitVolumeHitsOtherFightersModelsWithItsDamage) {
    PlayCharacter* npc = MakeReadyFighter(5, {0, 0, 0}, PlayerID::npc);
    PlayCharacter* rival = MakeReadyFighter(1, {0, 0, 0.5f});
    // The fixture's model has no melee weapon, so a volume is attached by hand. The node stays
    // inactive until its components are set, for the same reason as in the fixture's Manager.
    engine::Node* fist = npc->CharacterIns->CreateChild("Fist");
    fist->SetActive(false);
    auto* volume = fist->AddComponent<engine::SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 0.3f;
    auto* hit = fist->AddComponent<PlayCharacterAttackCollider>();
    fist->SetLocalPosition({0, 1, 2});
    fist->SetActive(true);
    // Tells the volume whose damage to deal and whom it must spare.
    hit->SetPlayCharacter(npc);
    npc->damageAdd = 5;
    Step(2);
    EXPECT_FLOAT_EQ(rival->GetHP(), 200) << "out of reach";
    // Now the volume overlaps both the rival's model and the NPC's own, which gives the last check
    // its meaning.
    fist->SetLocalPosition({0, 1, 0.3f});
    Step(2);
    // 20 damage plus the added 5, taken once although the overlap lasts for two frames.
    EXPECT_FLOAT_EQ(rival->GetHP(), 175);
    EXPECT_FLOAT_EQ(npc->GetHP(), 200) << "never its own fighter";
}

}  // namespace

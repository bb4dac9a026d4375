// Checks the shipped fighters' combat values: every fighter throws a weapon that can hit, the
// roster covers the four flight kinds, lobbing fighters show where they aim, NPCs hit in melee.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "game/combat/CombatReviewDirector.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/PlayCharacterAttackCollider.h"
#include "game/combat/PlayCharacterAttribute.h"
#include "game/combat/WeaponDamage.h"
#include "game/combat/WeaponEffectIce.h"
#include "game/combat/WeaponSound.h"
#include "game/combat/WeaponThrow.h"
#include "tests/support/FreshGame.h"

namespace {

// Unlike FighterFixture this writes no content of its own, so template names resolve to the
// shipped files. The fresh member is constructed before SetUp runs, so the reload happens in the
// new game.
class FighterContentTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Templates::Reload(); }
    FreshGame fresh;
};

// Walks from fighter to weapon to hit collider, asserting each link before it is dereferenced; a
// failed assertion ends the whole test, not just that fighter. The sets and the counter gather
// facts about the roster that can be judged only after the loop.
TEST_F(FighterContentTest, EveryFighterThrowsAWeaponThatHitsAndTheRosterCoversEveryFlightKind) {
    std::set<WeaponThrowType> kinds;
    std::set<float> reloads;
    int slowing = 0;
    for (int no = 1; no <= 10; ++no) {
        // Pads to two digits: 1 gives "Character01" and 10 gives "Character10".
        const std::string name = std::string("Character") + (no < 10 ? "0" : "") + std::to_string(no);
        SCOPED_TRACE(name);
        engine::Node* model = engine::Instantiate(name);
        ASSERT_NE(model, nullptr);
        auto* attr = model->GetComponent<PlayCharacterAttribute>();
        ASSERT_NE(attr, nullptr);
        ASSERT_TRUE(attr->WeaponProjectile);
        EXPECT_GT(attr->WeaponThrowDistance, 0);
        EXPECT_GT(attr->WeaponThrowTerm, 0);
        // A set keeps one copy of equal terms, so its size is the number of different reload
        // times.
        reloads.insert(attr->WeaponThrowTerm);

        // The projectile is held by template name, so an instance is needed to read the weapon's
        // own values.
        engine::Node* weapon = engine::Instantiate(attr->WeaponProjectile.name);
        ASSERT_NE(weapon, nullptr);
        auto* flight = weapon->GetComponent<WeaponThrow>();
        ASSERT_NE(flight, nullptr);
        EXPECT_GT(flight->speed, 0);
        EXPECT_GT(flight->distance, 0);
        kinds.insert(flight->GetThrowType());
        // Without a solid collider that reports, a weapon hits nothing.
        ASSERT_TRUE(flight->weaponDamage);
        auto* hit = flight->weaponDamage->node().GetComponent<engine::SphereCollider>();
        ASSERT_NE(hit, nullptr);
        EXPECT_FALSE(hit->isTrigger);
        auto* sound = weapon->GetComponent<WeaponSound>();
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->ActiveSND && sound->HitSND);
        EXPECT_TRUE(flight->shadow);

        if (flight->GetThrowType() == WeaponThrowType::throw_rigidbody) {
            EXPECT_TRUE(flight->child) << "a lob needs its landed look and height probe";
            EXPECT_TRUE(attr->WeaponBoundaryGuide) << "the player sees where a lob lands";
            // With equal colours the marker could not show whether a throw is possible.
            EXPECT_NE(attr->WeaponBoundaryEnableColor, attr->WeaponBoundaryDisableColor);
            // It lies on the ground for a while once down.
            EXPECT_GT(flight->distance / flight->speed, 0.5f);
        } else {
            EXPECT_FALSE(attr->WeaponBoundaryGuide) << "straight throws aim by direction, not by a point";
        }
        // The effect is optional, but one that exists has to be the ice effect; for another type
        // the cast gives null and the assertion fails.
        if (flight->weaponEffect) {
            auto* ice = dynamic_cast<WeaponEffectIce*>(flight->weaponEffect.get());
            ASSERT_NE(ice, nullptr);
            EXPECT_GT(ice->time, 0);
            EXPECT_GT(ice->slow, 0);
            // Both bounds are strict, so neither 0 nor 100 is accepted.
            EXPECT_LT(ice->slow, 100);
            ++slowing;
        }
    }
    // Ten fighters share four kinds, so duplicates are expected; what counts is that no kind is
    // left without a fighter.
    EXPECT_EQ(kinds.size(), 4u) << "straight, lobbed, along the ground, out and back";
    EXPECT_GE(reloads.size(), 6u) << "fighters feel different";
    EXPECT_EQ(slowing, 1);
}

TEST_F(FighterContentTest, NPCsHitInMeleeThroughATriggerOnTheirWeapon) {
    for (const char* name : {"NPC101", "NPC102"}) {
        SCOPED_TRACE(name);
        engine::Node* model = engine::Instantiate(name);
        ASSERT_NE(model, nullptr);
        auto* attr = model->GetComponent<PlayCharacterAttribute>();
        ASSERT_NE(attr, nullptr);
        ASSERT_TRUE(attr->attackCollider);
        EXPECT_FALSE(attr->WeaponProjectile) << "NPCs throw nothing";
        auto* volume = attr->attackCollider->node().GetComponent<engine::SphereCollider>();
        ASSERT_NE(volume, nullptr);
        // The opposite of a thrown weapon, whose sphere must be solid.
        EXPECT_TRUE(volume->isTrigger);
        // A volume outside the weapon's subtree would not follow the swing.
        EXPECT_TRUE(attr->attackCollider->node().IsChildOf(*attr->Weapon)) << "it swings with the weapon";
    }
}

}  // namespace

namespace {

// Uses no fixture, so it makes its own FreshGame and reloads the templates itself before loading
// the scene.
TEST(CombatReviewSceneTest, FightersOfTheReviewSceneThrowAndHitOneAnother) {
    FreshGame fresh;
    engine::Templates::Reload();
    // Starts before the scene is loaded, so that messages from loading are caught as well as those
    // from the fight.
    engine::LogCapture log;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFile("combatreview"));
    // 240 frames of 1/60 s give the fight four seconds.
    for (int i = 0; i < 240; ++i) engine::World::Get().Step(1.0f / 60);
    auto* director = engine::World::Get().FindObjectOfType<CombatReviewDirector>();
    ASSERT_NE(director, nullptr);
    ASSERT_EQ(director->GetCharacterListLive().size(), 6u);
    int hurt = 0;
    // Adds 1 for each fighter still present whose health is below the director's starting value;
    // an empty reference adds 0.
    for (const auto& f : director->GetCharacterListLive()) hurt += f && f->GetHP() < director->hp;
    EXPECT_GE(hurt, 2) << "weapons fly and land on fighters";
    EXPECT_TRUE(director->GetMyCharacter()->WeaponBoundaryGuide) << "the lobbing player has its marker";
    // Each captured log line becomes a failure of its own, so the scene has to run without logging
    // anything the capture records.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line;
}

}  // namespace

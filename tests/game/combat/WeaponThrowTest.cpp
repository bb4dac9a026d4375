/*
 * Writes small weapon templates into the test content, throws pooled copies of them through the
 * collision world one fixed frame at a time, and then reads back the weapon's fields, the
 * fighters' hit points and whether the weapon went back to the pool. Most cases go through the
 * fixture's Throw helper, which detaches a copy from the pool, places it and starts its flight;
 * some let a fighter attack instead, and a few call the hit handlers directly to leave physics
 * out. Expected times come from range divided by speed. Fighters have 200 hit points and a plain
 * hit takes 20, so 180 means one hit and 160 two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FighterFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/PlayCharacter.h"
#include "game/combat/ThrowItem.h"
#include "game/combat/WeaponThrow.h"
#include "game/core/CommonFunc.h"
#include "game/core/SceneObjectPool.h"

namespace {

using engine::Vec3;

// Thrown weapons with real colliders, flown through the collision world against fighters of the
// fighter fixture.
class WeaponThrowTest : public FighterFixture {
protected:
    void SetUp() override {
        FighterFixture::SetUp();
        // A weapon: TYPE, SPEED, DISTANCE, an optional extra component on the root, a solid hit
        // sphere, a trail and (for lobs) the landed child that is also the height probe.
        auto weapon = [this](const std::string& name, int type, float speed, float distance,
                             const std::string& extra = "") {
            // std::to_string writes a float with six decimals, so a speed of 10 goes in as
            // 10.000000, which is still a valid JSON number.
            content.Write("templates/" + name + ".json",
                          R"({"name": ")" + name + R"(",
                "components": [{"WeaponThrow": {"throwType": )" +
                              std::to_string(type) + R"(, "speed": )" + std::to_string(speed) +
                              R"(, "distance": )" + std::to_string(distance) +
                              R"(, "weaponDamage": "Hit", "child": "Child", "shadow": "Shadow")" +
                              (extra.empty() ? "" : ", " + extra) + "}}" +
                              R"(],
                "children": [{"name": "Hit", "components": [{"SphereCollider": {"radius": 0.3}}, {"WeaponDamage": {}}]},
                             {"name": "Trail", "components": [{"TrailRenderer": {"time": 0.3, "width": 0.1}}]},
                             {"name": "Child", "active": false},
                             {"name": "Shadow"}]})");
        };
        // The fixture's fighters throw these from now on.
        weapon("TestKnife", 0, 10, 8);
        // At 12 units/s over 6 units this gives the 0.5 s that the lob test uses both as flight
        // time to the aim point and as the time it lies on the floor.
        weapon("TestPot", 1, 12, 6);
        weapon("TestRoller", 2, 10, 8);
        weapon("TestBoomerang", 3, 10, 5);
        // Unlike the other templates this one has no trail, landed child or shadow, so it also
        // covers a weapon that must fly without them. The ice effect sits on the root beside
        // WeaponThrow.
        content.Write("templates/TestSnowball.json", R"({"name": "TestSnowball",
            "components": [{"WeaponThrow": {"throwType": 0, "speed": 10, "distance": 8, "weaponDamage": "Hit",
                                             "weaponEffect": ""}},
                           {"WeaponEffectIce": {"effectType": 0, "time": 2, "slow": 60}}],
            "children": [{"name": "Hit", "components": [{"SphereCollider": {"radius": 0.3}}, {"WeaponDamage": {}}]}]})");
        // InPool reads SceneObjectPool::instance(), which finds a pool but does not create one, so
        // the pool has to exist before the first test body runs.
        pool = SceneObjectPool::GetOrCreate();
    }

    // A weapon from the pool at FROM, thrown by THROWER toward TARGET with ABILITY.
    WeaponThrow* Throw(const std::string& name, int thrower, const Vec3& from, const Vec3& target,
                       std::shared_ptr<WeaponAbility> ability = std::make_shared<WeaponAbility>(),
                       float damage = 20) {
        // The copy comes out of the pool active but still parented to the pool's node, so it is
        // detached and placed before the throw. The position must be set first because Throw works
        // from it: a ground weapon released at height 1.5 is put down to 0 there. For straight
        // weapons the target is a heading, for a lob it is the point to reach.
        engine::Node* n = pool->GetItem(name);
        n->SetParent(nullptr, true);
        n->SetPosition(from);
        auto* w = n->GetComponent<WeaponThrow>();
        w->Throw(thrower, target, std::move(ability), damage);
        return w;
    }
    // Both conditions are needed: a copy just handed out also sits under the pool's node, but it
    // is active.
    static bool InPool(const WeaponThrow* w) {
        return !w->node().activeSelf() && w->node().parent() == &SceneObjectPool::instance()->node();
    }
    // The tag is the one thing added to the fixture's ordinary wall; the tests that expect a
    // weapon to bounce, stick or pierce build their walls here.
    engine::Node* WeaponWall(const Vec3& position, const Vec3& size) {
        engine::Node* wall = Wall(position, size);
        wall->SetTag("WeaponWall");
        return wall;
    }

    // Set in SetUp and not owned by the fixture.
    SceneObjectPool* pool = nullptr;
};

// The skills are percentages of the template's values: speed 10 at 150 % is 15, range 8 at 125 %
// is 10, so the knife lives 10 / 15 = 0.667 s, which is 40 frames.
TEST_F(WeaponThrowTest, AStraightWeaponFliesAtItsSkilledSpeedAndExpiresAtItsSkilledRange) {
    auto ability = std::make_shared<WeaponAbility>();
    ability->weaponSpeedPer = 150;
    ability->distancePer = 125;
    WeaponThrow* w = Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 3}, ability);
    EXPECT_FLOAT_EQ(w->moveSpeed, 15);
    EXPECT_NEAR(w->destroyTime, 10.0f / 15, 1e-5f);
    EXPECT_EQ(w->throwDir, Vec3(0, 0, 1)) << "the aim's length does not matter";
    Step(39);  // 0.65 s
    EXPECT_TRUE(w->node().activeSelf());
    EXPECT_NEAR(w->node().position().z, 15 * 39 * kFrame, 1e-3f);
    EXPECT_FLOAT_EQ(w->node().position().y, 1) << "a straight weapon keeps its release height";
    // Frame 40 falls right on the expiry time, where rounding decides; stopping at 39 and 41 keeps
    // the test off that edge.
    Step(2);
    EXPECT_TRUE(InPool(w)) << "gone after about 0.667 s, near 10 units out";
}

// The roller is released at 1.5 to show that the throw itself drops it to the ground. Its life is
// 8 / 10 = 0.8 s or 48 frames, so after 30 frames it is 5 units out and after 20 more it has
// expired.
TEST_F(WeaponThrowTest, AGroundWeaponRollsAtHeightZeroAndReusedCopiesStartClean) {
    WeaponThrow* w = Throw("TestRoller", 1, {0, 1.5f, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(w->node().position().y, 0);
    EXPECT_NEAR(w->node().eulerAngles().y, 90, 1e-3f) << "turned to its flight heading";
    Step(30);
    EXPECT_NEAR(w->node().position().x, 5, 1e-3f);
    EXPECT_FLOAT_EQ(w->node().position().y, 0);
    EXPECT_NEAR(w->shadow->position().x, 5, 1e-3f);
    EXPECT_FLOAT_EQ(w->shadow->position().y, 0.1f);
    ASSERT_EQ(w->trailList.size(), 1u) << "the trails under the weapon are found once";
    Step(20);
    ASSERT_TRUE(InPool(w));

    // The pool hands the same object out again; the throw clears what its last flight left.
    w->attackedList.Set(nullptr, 0);
    // An entry for no fighter is enough to make the hit list non-empty. The ribbon is checked
    // before the second throw, since otherwise a count of 0 afterwards would prove nothing.
    ASSERT_GT(w->trailList[0]->positionCount(), 0) << "the last flight left its ribbon";
    // A different thrower index is used so that a value left from the first flight would show.
    WeaponThrow* again = Throw("TestRoller", 2, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(again, w);
    EXPECT_TRUE(again->attackedList.empty());
    EXPECT_EQ(again->trailList[0]->positionCount(), 0);
    EXPECT_EQ(again->GetPlayerIndex(), 2);
}

TEST_F(WeaponThrowTest, ALobPassesThroughItsAimPointAndLiesWhereItLandsUntilItExpires) {
    // Aimed at a point 6 units away at its own release height: up at 7.5 units/s, there after 0.5 s.
    WeaponThrow* probe = Throw("TestPot", 3, {0, 1, 0}, {0, 1, 6});
    // Rising at 7.5 and being back at the same height after 0.5 s means a fall of 2 × 7.5 / 0.5 =
    // 30 units/s². The forward part stays at the template's speed.
    EXPECT_FLOAT_EQ(probe->currentSpeed.y, 7.5f);
    EXPECT_FLOAT_EQ(probe->currentSpeed.z, 12);
    EXPECT_FALSE(probe->child->activeSelf()) << "the landed look stays hidden in flight";
    Step(30);
    EXPECT_NEAR(probe->node().position().z, 6, 1e-3f);
    // The height tolerance leaves room for stepwise integration: at 30 units/s² and 60 frames a
    // second, half a second of flight can be off by about 30 × 0.5 / 60 / 2 = 0.125.
    EXPECT_NEAR(probe->node().position().y, 1, 0.15f);

    // Thrown by a fighter at a point on the floor: lands there, lies still, then goes back.
    PlayCharacter* lobber = MakeFighter(1, {0, 0, 0}, PlayerID::red, 2);
    lobber->Show();
    lobber->Ready(true);
    lobber->OnAttack({0, 0, 4});
    Step(14);  // the throw leaves the hand
    ASSERT_EQ(lobber->throwWeaponList.size(), 1u);
    auto* lob = lobber->throwWeaponList[0]->GetComponent<WeaponThrow>();
    // The limit of 120 frames, 2 s, turns a lob that does not land into a failed assertion instead
    // of an endless loop.
    int frames = 0;
    while (!lob->throwFinish && frames < 120) Step(1), ++frames;
    ASSERT_TRUE(lob->throwFinish);
    const Vec3 landed = lob->node().position();
    // At 12 units/s one frame covers 0.2 units, so the landing frame alone can shift the spot by
    // nearly the whole tolerance.
    EXPECT_NEAR(landed.z, 4, 0.25f) << "lands about where it was aimed";
    EXPECT_NEAR(landed.x, 0, 1e-3f);
    EXPECT_FLOAT_EQ(lob->child->position().y, 0) << "lies on the floor, not in it";
    EXPECT_TRUE(lob->child->activeSelf());
    EXPECT_TRUE(lob->throwStart) << "a lying weapon still hits";

    StepSeconds(0.45f);  // lies for distance / speed = 0.5 s
    EXPECT_TRUE(lob->node().activeSelf());
    EXPECT_EQ(lob->node().position(), landed);
    // While it lies there it still belongs to the thrower's list; it is taken off when it goes
    // back to the pool.
    EXPECT_EQ(lobber->throwWeaponList.size(), 1u);
    StepSeconds(0.1f);
    EXPECT_TRUE(InPool(lob));
    EXPECT_TRUE(lobber->throwWeaponList.empty()) << "the thrower lets go of it";

    // A fighter that walks into a lying lob is hit by it.
    StepSeconds(2);
    lobber->OnAttack({0, 0, 4});
    Step(14);
    ASSERT_EQ(lobber->throwWeaponList.size(), 1u);
    lob = lobber->throwWeaponList[0]->GetComponent<WeaponThrow>();
    // The pool hands out a copy that has flown before, so the new throw must clear throwFinish; if
    // it stayed set, the wait below would end at once.
    EXPECT_FALSE(lob->throwFinish) << "a reused lob flies again";
    for (int i = 0; i < 120 && !lob->throwFinish; ++i) Step(1);
    ASSERT_TRUE(lob->throwFinish);
    // The fighter is created 3 units to the side and then moved onto the weapon, so the hit comes
    // from entering it during the next step.
    PlayCharacter* walker = MakeReadyFighter(2, lob->node().position() + Vec3(3, 0, 0));
    walker->node().SetPosition(lob->node().position());
    Step(1);
    EXPECT_FLOAT_EQ(walker->GetHP(), 180);
    // Without piercing, a hit ends a lying lob just as it ends a flying weapon, well before its
    // 0.5 s on the floor are over.
    EXPECT_TRUE(InPool(lob));
    EXPECT_TRUE(lobber->throwWeaponList.empty());
}

TEST_F(WeaponThrowTest, SideAndBackThrowsHitTheFightersAroundWithTheirShareOfTheDamage) {
    PlayCharacter* thrower = MakeReadyFighter(1, {0, 0, 0});
    // With this value one attack throws four weapons: forward, to both sides and back. One fighter
    // stands 4 units away in each direction to catch its own.
    thrower->weaponAbility->throwDir = 3;
    // Shares of the thrower's 20: 50 % takes 10 and leaves 190, 25 % takes 5 and leaves 195.
    thrower->weaponAbility->sideDamage = 50;
    thrower->weaponAbility->backDamage = 25;
    PlayCharacter* front = MakeReadyFighter(2, {0, 0, 4});
    PlayCharacter* right = MakeReadyFighter(3, {4, 0, 0});
    PlayCharacter* left = MakeReadyFighter(4, {-4, 0, 0});
    PlayCharacter* back = MakeReadyFighter(5, {0, 0, -4});
    thrower->OnAttack({0, 0, 1});
    StepSeconds(1);
    EXPECT_FLOAT_EQ(front->GetHP(), 180) << "forward: the whole damage";
    EXPECT_FLOAT_EQ(right->GetHP(), 190) << "each side: 50 %";
    EXPECT_FLOAT_EQ(left->GetHP(), 190);
    EXPECT_FLOAT_EQ(back->GetHP(), 195) << "back: 25 %";
    EXPECT_FLOAT_EQ(thrower->GetHP(), 200) << "four weapons left from inside the thrower, none hit it";
}

TEST_F(WeaponThrowTest, AWeaponNeverHitsItsThrowerButAnyoneElseOnItsSide) {
    // Both fighters are red and the weapon carries thrower index 1, so the thrower is told apart
    // by index and not by side.
    PlayCharacter* thrower = MakeReadyFighter(1, {0, 0, 0}, PlayerID::red);
    PlayCharacter* mate = MakeReadyFighter(2, {0, 0, 3}, PlayerID::red);
    // Flies straight through its own thrower on the way to the team-mate.
    WeaponThrow* w = Throw("TestKnife", 1, {0, 1, -3}, {0, 0, 1});
    // This is the knife's whole life of 8 / 10 s. It starts at z = -3, crosses its thrower at 0
    // and meets the team-mate 6 units from its release, inside its range of 8.
    StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(thrower->GetHP(), 200);
    EXPECT_FLOAT_EQ(mate->GetHP(), 180) << "sides are not compared";
    EXPECT_TRUE(InPool(w));
}

TEST_F(WeaponThrowTest, APiercingWeaponHitsThreeFightersInARowOnceEach) {
    auto ability = std::make_shared<WeaponAbility>();
    ability->penetrationEnemy = true;
    std::vector<PlayCharacter*> row;
    // Fighters with indexes 2 to 4 stand at z = 2, 4 and 6.
    for (int i = 0; i < 3; ++i) row.push_back(MakeReadyFighter(2 + i, {0, 0, 2.0f + 2 * i}));
    WeaponThrow* w = Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1}, ability);
    // After 0.75 s the knife is 7.5 units out: past the last fighter but short of its range of 8,
    // so it can still be checked in flight.
    StepSeconds(0.75f);
    for (PlayCharacter* f : row) EXPECT_FLOAT_EQ(f->GetHP(), 180);
    EXPECT_TRUE(w->throwStart) << "it flies on";
    EXPECT_EQ(w->attackedList.size(), 3u);

    // However often it meets a fighter again in this flight, the fighter is hit once.
    w->OnHitPlayer(row[0]);
    w->OnHitPlayer(row[0]);
    EXPECT_FLOAT_EQ(row[0]->GetHP(), 180);

    // Without piercing the first hit puts the weapon away.
    WeaponThrow* plain = Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1});
    StepSeconds(0.75f);
    // The first fighter drops from 180 to 160, while the second keeps the 180 left by the piercing
    // knife.
    EXPECT_FLOAT_EQ(row[0]->GetHP(), 160);
    EXPECT_FLOAT_EQ(row[1]->GetHP(), 180);
    EXPECT_TRUE(InPool(plain));
}

TEST_F(WeaponThrowTest, AWallHitMirrorsTheHeadingAboutTheNormalUnlessTheWeaponMovesAway) {
    // The rebound heading is 2 × normal + 180 - heading, folded into -180 to 180. For heading 45
    // and normal 180 that is 495, or 135. It applies when heading and normal are more than 90
    // degrees apart; for 135 and 180 they differ by 45, so the weapon is already leaving the wall
    // and keeps its course.
    struct Case {
        float heading, normal, expected;  // degrees; expected -999: the course is kept
        const char* what;
    };
    const Case cases[] = {
        {0, 180, 180, "head-on comes straight back"},
        {45, 180, 135, "at 45 degrees leaves at 135"},
        {-30, 90, 30, "a wall to the left"},
        {135, 180, -999, "already moving away"},
        {-100, -90, -999, "glancing, moving away within 90 degrees"},
    };
    auto ability = std::make_shared<WeaponAbility>();
    ability->reboundWall = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WeaponThrow* w =
            Throw("TestKnife", 1, {0, 1, 0}, CommonFunc::GetVectorFromDegree(c.heading), ability);
        // The entry shows whether the list was cleared: a real rebound empties it, a kept course
        // must leave it.
        w->attackedList.Set(nullptr, 0);
        engine::Collision hit;
        // A hand-made contact that carries just a normal is enough for the handler, so exact
        // angles can be tried without steering a weapon into a wall.
        hit.contacts.push_back({});
        hit.contacts[0].normal = CommonFunc::GetVectorFromDegree(c.normal);
        w->OnHitWall(hit);
        const float expected = c.expected == -999 ? c.heading : c.expected;
        const Vec3 dir = CommonFunc::GetVectorFromDegree(expected);
        EXPECT_NEAR(w->throwDir.x, dir.x, 1e-4f);
        EXPECT_NEAR(w->throwDir.z, dir.z, 1e-4f);
        EXPECT_EQ(w->attackedList.empty(), c.expected != -999) << "a rebound may hit the same fighters again";
        // No frame is stepped here, so the weapon would not expire by itself; returning it lets
        // the next case use the same copy.
        pool->ReturnItem(&w->node());
    }
}

TEST_F(WeaponThrowTest, ARicochetOffARealWallComesBackAndHitsTheSameFighterAgain) {
    PlayCharacter* victim = MakeReadyFighter(2, {0, 0, 3});
    // The wall's near face is at 6.25 - 0.25 = 6, so the 0.3 sphere touches it with its centre at
    // 5.7, about 0.57 s after the throw.
    WeaponWall({0, 1.5f, 6.25f}, {16, 3, 0.5f});
    auto ability = std::make_shared<WeaponAbility>();
    ability->reboundWall = true;
    ability->penetrationEnemy = true;
    WeaponThrow* w = Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1}, ability, 20);
    // The range was already turned into a lifetime by the helper's throw, 8 / 10 = 0.8 s, too
    // short for the way back. Changing distance takes effect through the second Throw, which works
    // out 30 / 10 = 3 s.
    w->distance = 30;  // long enough to come back
    w->Throw(1, {0, 0, 1}, ability, 20);
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(victim->GetHP(), 180);
    StepSeconds(0.3f);
    EXPECT_NEAR(w->throwDir.z, -1, 1e-4f) << "the wall's normal sends it straight back";
    EXPECT_LT(w->node().position().z, 6) << "it never ends up inside or beyond the wall";
    StepSeconds(0.4f);
    // The rebound clears the hit list, which is why a fighter already hit on the way out can be
    // hit again.
    EXPECT_FLOAT_EQ(victim->GetHP(), 160) << "hit on the way out and again on the way back";

    // At an angle the real contact mirrors it, and a fighter on the mirrored path is hit.
    ability->penetrationEnemy = false;
    // From x = 1.5 at 45 degrees it meets the wall near x = 1.5 + 5.7 = 7.2, inside the wall's
    // half width of 8 and clear of the first fighter.
    WeaponThrow* angled = Throw("TestKnife", 1, {1.5f, 1, 0}, {1, 0, 1}, ability);
    angled->distance = 30;
    angled->Throw(1, {1, 0, 1}, ability, 20);
    for (int i = 0; i < 120 && angled->throwDir.z > 0; ++i) Step(1);
    ASSERT_LT(angled->throwDir.z, 0) << "the angled throw reached the wall";
    EXPECT_NEAR(angled->throwDir.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(angled->throwDir.z, -std::sqrt(0.5f), 1e-4f);
    // The fighter goes 3 units ahead on the new course, about 0.3 s of flight. The weapon flies at
    // height 1, so the next line multiplies y by 0 to stand the fighter on the floor.
    PlayCharacter* mirrored = MakeReadyFighter(3, angled->node().position() + angled->throwDir * 3.0f);
    mirrored->node().SetPosition(mirrored->node().position() * Vec3(1, 0, 1));
    StepSeconds(0.5f);
    EXPECT_FLOAT_EQ(mirrored->GetHP(), 180);
    EXPECT_TRUE(InPool(angled));
}

TEST_F(WeaponThrowTest, WithoutWallSkillsAWeaponSticksInTheWallAndWithPiercingItFliesThrough) {
    WeaponWall({0, 1.5f, 3}, {8, 3, 0.5f});
    PlayCharacter* beyond = MakeReadyFighter(2, {0, 0, 5});
    WeaponThrow* stuck = Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1});
    // The wall's face is at z = 2.75, so the knife is stopped there well before 0.4 s; without a
    // wall it would be at 4.
    StepSeconds(0.4f);
    EXPECT_FALSE(stuck->throwStart);
    const Vec3 at = stuck->node().position();
    EXPECT_LT(at.z, 3);
    StepSeconds(0.2f);
    EXPECT_EQ(stuck->node().position(), at) << "it neither moves nor hits";
    // The waits add up to 0.9 s, past the lifetime of 0.8 s that keeps running while the knife is
    // stuck.
    StepSeconds(0.3f);
    EXPECT_TRUE(InPool(stuck)) << "its expiry still puts it away";
    EXPECT_FLOAT_EQ(beyond->GetHP(), 200);

    auto ability = std::make_shared<WeaponAbility>();
    ability->penetrationWall = true;
    Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1}, ability);
    StepSeconds(0.7f);
    EXPECT_FLOAT_EQ(beyond->GetHP(), 180);
}

TEST_F(WeaponThrowTest, CriticalHitsComeOnRollsBelowTheChance) {
    // The fighter stands far from where the knives are released, so the hits come from the direct
    // calls to OnHitPlayer and not from the collision world.
    PlayCharacter* victim = MakeReadyFighter(2, {20, 0, 20});
    auto ability = std::make_shared<WeaponAbility>();
    ability->criticalDamage = 150;
    // The hit draws its roll first: the same seed tells the test which roll the hit gets.
    auto hitWithSeed = [&](uint64_t seed, int& roll) {
        // The generator is seeded twice: once to read the roll, then again after the throw, so
        // that whatever was drawn in between cannot shift the number the hit gets. Health is
        // refilled to 200 each time, which makes 200 minus the rest the damage of this one hit.
        engine::Random::Seed(seed);
        roll = engine::Random::Range(0, 100);
        WeaponThrow* w = Throw("TestKnife", 1, {50, 1, 50}, {0, 0, 1}, ability);
        engine::Random::Seed(seed);
        victim->RefillHPFull();
        w->OnHitPlayer(victim);
        return 200 - victim->GetHP();
    };
    // Rolls run from 0 to 99 and a hit is critical when the roll is below the chance: at 30 a roll
    // of 29 deals 20 × 150 % = 30, and a roll of 30 deals 20.
    struct Case {
        float chance;
        int critLow, critHigh;  // rolls that must be critical, inclusive (-1: none)
    };
    for (Case c : {Case{30, 0, 29}, Case{100, 0, 99}, Case{0, -1, -1}}) {
        SCOPED_TRACE(c.chance);
        ability->criticalChancePer = c.chance;
        bool sawBelow = false, sawAbove = false, saw29 = false, saw30 = false;
        for (uint64_t seed = 1; seed < 2000; ++seed) {
            int roll = 0;
            const float dealt = hitWithSeed(seed, roll);
            const bool critical = roll >= c.critLow && roll <= c.critHigh;
            ASSERT_FLOAT_EQ(dealt, critical ? 30 : 20) << "roll " << roll;
            sawBelow = sawBelow || roll < 30;
            sawAbove = sawAbove || roll >= 30;
            saw29 = saw29 || roll == 29;
            saw30 = saw30 || roll == 30;
        }
        // Without this check the loop could pass with seeds that miss 29 or 30, the two rolls that
        // tell below from below-or-equal.
        EXPECT_TRUE(sawBelow && sawAbove && saw29 && saw30) << "the boundary rolls were tried";
    }
}

TEST_F(WeaponThrowTest, APoisonedHitTicksItsShareOfTheCriticalHitEverySecond) {
    PlayCharacter* victim = MakeReadyFighter(2, {0, 0, 3});
    auto ability = std::make_shared<WeaponAbility>();
    ability->poisonTime = 3.5f;
    ability->poisonDamage = 10;
    // A chance of 100 makes the critical hit certain, so the poison has a known base: 20 × 200 % =
    // 40, and 10 % of that is 4 a tick.
    ability->criticalChancePer = 100;
    ability->criticalDamage = 200;
    Throw("TestKnife", 1, {0, 1, 0}, {0, 0, 1}, ability);
    Step(15);
    ASSERT_FLOAT_EQ(victim->GetHP(), 160) << "a critical hit of 40";
    ASSERT_TRUE(victim->EffectPoison);
    float hp = victim->GetHP();
    std::vector<float> ticks;
    // Watches for 5 s, longer than the 3.5 s of poison, so a fourth tick would be caught. Times
    // count from the end of the 15 frames above, not from the hit itself, hence the 0.05 s of
    // slack.
    for (int frame = 0; frame < 300; ++frame) {
        Step(1);
        if (victim->GetHP() != hp)
            ticks.push_back(static_cast<float>(frame + 1) * kFrame), hp = victim->GetHP();
    }
    ASSERT_EQ(ticks.size(), 3u) << "3.5 s of poison: three ticks";
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], static_cast<float>(i + 1), 0.05f);
    // 160 - 3 × 4 = 148.
    EXPECT_FLOAT_EQ(victim->GetHP(), 148) << "each tick 10 % of the 40";
    EXPECT_FALSE(victim->EffectPoison);
}

TEST_F(WeaponThrowTest, AnIceWeaponSlowsWhomItHitsForItsTime) {
    PlayCharacter* victim = MakeReadyFighter(2, {0, 0, 3});
    WeaponThrow* w = Throw("TestSnowball", 1, {0, 1, 0}, {0, 0, 1});
    Step(15);
    EXPECT_FLOAT_EQ(victim->GetHP(), 180);
    EXPECT_TRUE(victim->IsSlow);
    // The slow value is the share of speed that remains, not the share taken away.
    EXPECT_FLOAT_EQ(victim->currentSpeed, 3) << "60 % of 5";
    EXPECT_TRUE(InPool(w));
    // The two waits straddle the effect's 2 s: still slow at about 1.9 s, back to full speed at
    // about 2.1 s.
    StepSeconds(1.9f);
    EXPECT_TRUE(victim->IsSlow);
    StepSeconds(0.2f);
    EXPECT_FALSE(victim->IsSlow);
    EXPECT_FLOAT_EQ(victim->currentSpeed, 5);
}

TEST_F(WeaponThrowTest, AReturningWeaponComesBackToItsThrowerWithoutHittingOnTheWayBack) {
    PlayCharacter* thrower = MakeReadyFighter(1, {0, 0, 0});
    WeaponThrow* w = Throw("TestBoomerang", 1, {0, 1, 0}, {0, 0, 1});
    StepSeconds(0.45f);
    EXPECT_TRUE(w->throwStart);
    EXPECT_NEAR(w->node().position().z, 4.5f, 0.02f);
    // The range of 5 at 10 units/s ends after 0.5 s or 30 frames; these four frames carry it from
    // frame 27 to 31.
    Step(4);
    EXPECT_FALSE(w->throwStart) << "out of range: it turns back and no longer hits";
    const float turnedAt = w->node().position().z;
    EXPECT_NEAR(turnedAt, 5, 0.25f);

    // A fighter stepping into the way back is not hit.
    PlayCharacter* late = MakeReadyFighter(2, {0, 0, 2.5f});
    StepSeconds(0.3f);
    // In 0.3 s it covers about 3 units, which takes it past the fighter placed at z = 2.5.
    EXPECT_LT(w->node().position().z, turnedAt - 2.5f) << "back at the base speed, toward the thrower";
    StepSeconds(0.4f);
    EXPECT_TRUE(InPool(w)) << "caught";
    EXPECT_FLOAT_EQ(late->GetHP(), 200);

    // With its thrower gone it stops where it turned and stays.
    WeaponThrow* orphan = Throw("TestBoomerang", 1, {0, 1, 0}, {1, 0, 0});
    // The match's fighters are dropped before the node is destroyed, so there is no thrower left
    // to fly back to. This throw goes along x, away from the fighter still standing on the z axis.
    match.live.clear();
    engine::DestroyImmediate(&thrower->node());
    StepSeconds(1);
    EXPECT_TRUE(orphan->node().activeSelf());
    EXPECT_FALSE(orphan->throwStart);
    const Vec3 stopped = orphan->node().position();
    StepSeconds(1);
    EXPECT_EQ(orphan->node().position(), stopped);
}

TEST_F(WeaponThrowTest, AThrowItemFliesUntilItsChildIsDownThenRemovesItself) {
    content.Write("templates/TestStone.json", R"({"name": "TestStone",
        "components": [{"ThrowItem": {"speed": 4, "selfDestroyTime": 0.5, "child": "Child"}}],
        "children": [{"name": "Child", "position": [0, 0.5, 0]}]})");
    engine::Node* stone = engine::Instantiate("TestStone", nullptr);
    // The reference turns false once the node is destroyed, so the end of the test can ask about
    // it without touching the raw pointer.
    engine::Ref<engine::Node> alive(stone);
    auto* item = stone->GetComponent<ThrowItem>();
    item->Throw(1, {0, 0, 2}, 10);
    Step(30);
    EXPECT_NEAR(stone->position().z, 2, 1e-3f);
    // The child sits 0.5 above the root, so a root at -0.5 puts it at height 0.
    stone->SetPosition({0, -0.5f, 2});  // the child touches the floor
    Step(2);
    EXPECT_TRUE(item->destroyReserve);
    const float z = stone->position().z;
    // Ten frames are shorter than the 0.5 s before the item removes itself, so the node still
    // exists when its position is read.
    Step(10);
    EXPECT_EQ(stone->position().z, z) << "it stops once down";
    StepSeconds(0.6f);
    EXPECT_FALSE(alive);
}

}  // namespace

namespace {

TEST_F(WeaponThrowTest, AFastRicochetOffAThinWallStaysOnItsSide) {
    // The thin wall reaches from z = 3.95 to 4.05.
    WeaponWall({0, 1.5f, 4}, {8, 3, 0.1f});
    auto ability = std::make_shared<WeaponAbility>();
    ability->reboundWall = true;
    // The start at 0.5 is chosen so that no frame ends in the wall: with the centre at 3.5 the
    // sphere reaches 3.8, and one frame later, at 4.5, it begins at 4.2. A check of end positions
    // alone would miss the wall.
    WeaponThrow* w = Throw("TestKnife", 1, {0, 1, 0.5f}, {0, 0, 1}, ability);
    // A unit a frame: one step carries its 0.6-unit sphere clean through a wall 0.1 thick.
    w->speed = 60;
    w->distance = 120;
    // Thrown again because speed and lifetime are worked out in Throw; 120 / 60 gives 2 s, so it
    // is still flying after 0.4 s.
    w->Throw(1, {0, 0, 1}, ability, 20);
    StepSeconds(0.4f);
    EXPECT_NEAR(w->throwDir.z, -1, 1e-4f);
    EXPECT_LT(w->node().position().z, 3) << "on its way back, on the thrower's side of the wall";
}

}  // namespace

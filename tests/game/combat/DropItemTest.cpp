// The gem on the field: a second's delay before it can be taken, the first fighter to touch it
// wins, an NPC leaves it, a reused gem starts without its old trail, a slow roll stops dead.
#include <gtest/gtest.h>

#include "FighterFixture.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/TrailRenderer.h"
#include "game/combat/CollisionEvent.h"
#include "game/combat/DropItem.h"

namespace {

// Hears of every volume entering its CollisionEvent.
struct Owner : engine::Component, ICollider {
    // Keeps the node of each reported collider in arrival order, repeats included, so front() is
    // the first thing that came in.
    void OnCollisionEvent(engine::Collider& other) override { seen.push_back(&other.node()); }
    std::vector<engine::Node*> seen;
};

// Adds one gem template to the fighter world. DropItem names the child "Pickup" as its collider,
// and that child holds the 0.6 trigger and the CollisionEvent, so contacts arise on the child
// while the item logic sits on the root.
class DropItemTest : public FighterFixture {
protected:
    // The base SetUp comes first because it builds the managers, the fake match and the first
    // frame that the gem tests stand on. The "Item" layer is defined before the template that
    // names it.
    void SetUp() override {
        FighterFixture::SetUp();
        engine::Layers::Define(11, "Item");
        content.Write("templates/TestGem.json", R"({"name": "TestGem", "layer": "Item",
            "components": [{"DropItem": {"collider": "Pickup"}}, {"Rigidbody": {}}],
            "children": [{"name": "Pickup", "layer": "Item",
                          "components": [{"SphereCollider": {"isTrigger": true, "radius": 0.6}},
                                         {"CollisionEvent": {}}]},
                         {"name": "Trail", "components": [{"TrailRenderer": {"time": 5}}]}]})");
    }

    // A gem put down at POSITION as the arena does it.
    DropItem* PutGem(const engine::Vec3& position) {
        // The position is set before CreateItem, the order the reuse test also follows: CreateItem
        // clears the trail, so a jump to the new place leaves no streak behind.
        engine::Node* n = engine::Instantiate("TestGem");
        EXPECT_NE(n, nullptr);
        n->SetPosition(position);
        auto* gem = n->GetComponent<DropItem>();
        gem->CreateItem();
        return gem;
    }
    // Sums over all the fighters given, so a test can demand one gem gained in total without
    // fixing who got it.
    int GemsOf(std::initializer_list<PlayCharacter*> fighters) {
        int sum = 0;
        for (auto* f : fighters) sum += f->GetCurrentGemItemCount();
        return sum;
    }
};

TEST_F(DropItemTest, AFighterOnTheGemTakesItOnlyAfterOneSecond) {
    PlayCharacter* fighter = MakeReadyFighter(1, {2, 0, 2});
    const int before = fighter->GetCurrentGemItemCount();
    DropItem* gem = PutGem({2, 0, 2});
    // 58 frames are about 0.97 s, just short of the one-second delay, with the fighter standing on
    // the gem the whole time.
    Step(58);
    EXPECT_FALSE(gem->IsActive());
    EXPECT_TRUE(match.arena.removed.empty());
    EXPECT_EQ(fighter->GetCurrentGemItemCount(), before);

    // 12 more frames make 70, about 1.17 s since CreateItem. The gem is reserved and reported to
    // the arena first; the count is checked only after the next wait.
    StepSeconds(0.2f);
    EXPECT_TRUE(gem->IsReserved());
    ASSERT_EQ(match.arena.removed.size(), 1u);
    EXPECT_EQ(match.arena.removed[0], gem);
    StepSeconds(0.2f);  // drawn in and counted
    EXPECT_EQ(fighter->GetCurrentGemItemCount(), before + 1);
}

TEST_F(DropItemTest, TwoFightersOnOneGemGiveItToTheFirstContactOnly) {
    PlayCharacter* a = MakeReadyFighter(1, {0, 0, 0});
    // The fighters stand 0.3 apart with the gem halfway, so both are well within its 0.6 radius
    // when it opens and both contacts compete for it.
    PlayCharacter* b = MakeReadyFighter(2, {0.3f, 0, 0});
    const int before = GemsOf({a, b});
    PutGem({0.15f, 0, 0});
    StepSeconds(1.5f);
    EXPECT_EQ(match.arena.removed.size(), 1u);
    EXPECT_EQ(GemsOf({a, b}), before + 1);
}

TEST_F(DropItemTest, AnNPCLeavesTheGemForTheNextFighter) {
    PlayCharacter* npc = MakeReadyFighter(5, {0, 0, 0}, PlayerID::npc);
    const int npcGems = npc->GetCurrentGemItemCount();
    DropItem* gem = PutGem({0, 0, 0});
    StepSeconds(1.5f);
    EXPECT_TRUE(gem->IsActive());
    EXPECT_FALSE(gem->IsReserved());
    EXPECT_TRUE(match.arena.removed.empty());
    EXPECT_TRUE(gem->node().activeSelf());

    // The refusal cleared the reservation: a fighter walking in takes it.
    PlayCharacter* fighter = MakeReadyFighter(1, {6, 0, 0});
    // The fighter was built 6 units away, out of reach, so moving it now makes a fresh contact
    // with a gem that has long been active.
    fighter->node().SetPosition({0.2f, 0, 0});
    StepSeconds(0.3f);
    EXPECT_EQ(match.arena.removed.size(), 1u);
    EXPECT_EQ(npc->GetCurrentGemItemCount(), npcGems);
}

TEST_F(DropItemTest, AReusedGemStartsWithoutItsOldTrailAndWaitsItsSecondAgain) {
    DropItem* gem = PutGem({0, 0, 0});
    // 72 frames carry the gem past its delay. The trail time of 5 in the template is far longer
    // than the five frames that follow, so the points they draw are still there to be cleared.
    StepSeconds(1.2f);
    ASSERT_TRUE(gem->IsActive());
    auto* trail = gem->node().GetComponentInChildren<engine::TrailRenderer>();
    for (int i = 1; i <= 5; ++i) {
        // Moves one unit a frame, with a step after each move so that the trail can record it.
        gem->node().SetPosition({static_cast<float>(i), 0, 0});
        Step(1);
    }
    ASSERT_GT(trail->positionCount(), 1);

    gem->node().SetPosition({-20, 0, 0});
    gem->CreateItem();
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_FALSE(gem->IsActive());
    // The delay also shows in the pick-up node's colliders: they are off while the gem waits and
    // on again once it is active.
    for (auto* c : gem->collider->node().GetComponents<engine::Collider>()) EXPECT_FALSE(c->enabled());
    StepSeconds(1.05f);
    EXPECT_TRUE(gem->IsActive());
    for (auto* c : gem->collider->node().GetComponents<engine::Collider>()) EXPECT_TRUE(c->enabled());
}

TEST_F(DropItemTest, ARollingGemBelowFiveUnitsPerSecondStopsDead) {
    struct Case {
        float speed;
        bool stops;
    };
    // The first two speeds lie below the limit of 5 and the last above it. One step after
    // CreateItem is enough, so the stop already works during the pick-up delay. The comparison
    // with exactly 0 tells a dead stop from mere slowing.
    for (Case c : {Case{4.9f, true}, Case{0.5f, true}, Case{5.5f, false}}) {
        SCOPED_TRACE(c.speed);
        DropItem* gem = PutGem({0, 0, 0});
        auto* body = gem->GetComponent<engine::Rigidbody>();
        body->velocity = {c.speed, 0, 0};
        Step(1);
        EXPECT_EQ(body->speed() == 0, c.stops);
        engine::Destroy(&gem->node());
    }
}

TEST_F(DropItemTest, TheVolumeForwardsWhatEntersItToItsOwner) {
    engine::Node* root = engine::Node::Create("Owner");
    auto* owner = root->AddComponent<Owner>();
    engine::Node* volume = root->CreateChild("Volume");
    auto* sphere = volume->AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    // SetBase names the receiver by hand, since the volume and its owner sit on different nodes.
    volume->AddComponent<CollisionEvent>()->SetBase(owner);
    PlayCharacter* fighter = MakeReadyFighter(1, {10, 0, 0});
    Step(1);
    EXPECT_TRUE(owner->seen.empty());
    fighter->node().SetPosition({0, 0, 0});
    Step(2);
    // Asserted, not expected, because front() on an empty vector is undefined.
    ASSERT_FALSE(owner->seen.empty());
    EXPECT_EQ(owner->seen.front(), &fighter->node());
}

}  // namespace

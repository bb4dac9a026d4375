/*
 * Checks the life of pooled effects: filled at start, handed out, grown on demand, and returned by
 * the owner or by a timer. The fixture writes a one-shot HitFx and a looping HealFx as temporary
 * templates, lists both in an EffectManager and runs one frame so that the pools fill. The tests
 * then take copies with GetEffect, start them through Effect::StartPlay, pass time with Step and
 * follow the copies through IdleCount.
 */
#include "game/presentation/EffectManager.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/presentation/Effect.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempContent.h"

namespace {

using Type = EffectManager::EffectType;

class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The type is given by name here and by number in HealFx, so both spellings are exercised.
        // The two children last 0.5 and 0.25 s, which lets a test tell the longest from the
        // shortest.
        content.Write("templates/HitFx.json", R"({"name": "HitFx",
            "components": [{"Effect": {"effectType": "PlayerHit01"}}],
            "children": [
              {"name": "Sparks", "components": [{"ParticleSystem": {"duration": 0.5, "looping": false,
                 "startLifetime": 0.3, "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}]}}]},
              {"name": "Flash", "components": [{"ParticleSystem": {"duration": 0.25, "looping": false,
                 "startLifetime": 0.2, "rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]}}]}]})");
        content.Write("templates/HealFx.json", R"({"name": "HealFx",
            "components": [{"Effect": {"effectType": 6}}],
            "children": [{"name": "Glow", "components": [{"ParticleSystem": {"duration": 1, "looping": true}}]}]})");
        engine::Node* n = engine::Node::Create("EffectManager");
        // Kept inactive until the list is set, so the manager does not start with nothing to pool.
        n->SetActive(false);
        manager = n->AddComponent<EffectManager>();
        manager->EffectList = {{"HitFx"}, {"HealFx"}};
        n->SetActive(true);
        Step(1);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) engine::World::Get().Step(1.0f / 60);
    }

    FreshGame fresh;
    TempContent content;
    EffectManager* manager = nullptr;
};

TEST_F(EffectManagerTest, StartMakesTenIdleCopiesPerTemplateNamedLikeIt) {
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 10u);
    EXPECT_EQ(manager->IdleCount(Type::Heal), 10u);
    for (const auto& r : manager->EffectPool[Type::PlayerHit01]) {
        // Stops the test on a null entry, since the lines below go through the pointer.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name(), "HitFx");
        EXPECT_FALSE(r->activeSelf());
        EXPECT_EQ(r->parent(), &manager->node());
        EXPECT_EQ(r->GetComponent<Effect>()->GetEffectType(), Type::PlayerHit01);
    }
}

TEST_F(EffectManagerTest, AnEleventhRequestWhileTenAreActiveMakesExactlyOneMoreCopy) {
    // A set, so a copy handed out twice would leave fewer than ten entries.
    std::set<engine::Node*> taken;
    for (int i = 0; i < 10; ++i) taken.insert(manager->GetEffect(Type::PlayerHit01));
    EXPECT_EQ(taken.size(), 10u);
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 0u);

    engine::Node* eleventh = manager->GetEffect(Type::PlayerHit01);
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(taken.count(eleventh), 0u);
    EXPECT_TRUE(eleventh->activeSelf());
    EXPECT_EQ(eleventh->name(), "HitFx");
    EXPECT_EQ(eleventh->GetComponent<Effect>()->GetEffectType(), Type::PlayerHit01);
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 0u);
    // Other pools are untouched, and all eleven come back for reuse.
    EXPECT_EQ(manager->IdleCount(Type::Heal), 10u);
    // The extra copy is not thrown away on return: the pool stays at eleven.
    taken.insert(eleventh);
    for (engine::Node* e : taken) manager->ReturnEffect(e);
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 11u);
}

TEST_F(EffectManagerTest, ReturnedEffectGoesBackUnderTheManagerOnceOnly) {
    engine::Node* fighter = engine::Node::Create("Fighter");
    engine::Node* e = manager->GetEffect(Type::Heal);
    // Moves the effect under another node, as when it follows a fighter. Returning it has to undo
    // this, or the idle copy would stay tied to that node.
    e->SetParent(fighter);
    manager->ReturnEffect(e);
    // The second return must do nothing. If it queued the node again, the count would be 11 and
    // two later requests could get the same copy.
    manager->ReturnEffect(e);
    EXPECT_EQ(e->parent(), &manager->node());
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(manager->IdleCount(Type::Heal), 10u);
    // The oldest idle copy is handed out first, so the returned one comes last.
    for (int i = 0; i < 9; ++i) EXPECT_NE(manager->GetEffect(Type::Heal), e);
    // The nine older copies are out by now, which leaves e as the tenth and last.
    EXPECT_EQ(manager->GetEffect(Type::Heal), e);
}

TEST_F(EffectManagerTest, ATypeWithoutTemplateYieldsNone) {
    engine::LogCapture log;
    EXPECT_EQ(manager->GetEffect(Type::Poison), nullptr);
    // None gives null as well, but the log is checked for Poison alone.
    EXPECT_EQ(manager->GetEffect(Type::None), nullptr);
    EXPECT_TRUE(log.Contains("Poison"));
}

TEST_F(EffectManagerTest, AutoPlayReturnsAfterTheLongestChildDuration) {
    engine::Node* e = manager->GetEffect(Type::PlayerHit01);
    auto* effect = e->GetComponent<Effect>();
    EXPECT_FLOAT_EQ(effect->LongestDuration(), 0.5f);
    effect->StartPlay(true);
    auto* sparks = e->FindChild("Sparks")->GetComponent<engine::ParticleSystem>();
    EXPECT_TRUE(sparks->isPlaying());
    Step(27);  // 0.45 s
    // At 0.45 s the 0.25 s of Flash are long over, yet the copy is still out because Sparks sets
    // the time.
    EXPECT_TRUE(e->activeSelf());
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 9u);
    // 33 frames in all are 0.55 s, past the 0.5 s limit, and the copy goes back without a call to
    // ReturnEffect here.
    Step(6);
    EXPECT_FALSE(e->activeSelf());
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 10u);
}

TEST_F(EffectManagerTest, StatusEffectsStayUntilTheirOwnerReturnsThem) {
    engine::Node* e = manager->GetEffect(Type::Heal);
    e->GetComponent<Effect>()->StartPlay(false);
    // Three seconds, three times the duration of Glow. Passing false to StartPlay means no
    // countdown takes the copy back.
    Step(180);
    EXPECT_TRUE(e->activeSelf());
    manager->ReturnEffect(e);
    EXPECT_EQ(manager->IdleCount(Type::Heal), 10u);
}

TEST_F(EffectManagerTest, AReplayRestartsTheCountDown) {
    engine::Node* e = manager->GetEffect(Type::PlayerHit01);
    auto* effect = e->GetComponent<Effect>();
    effect->StartPlay(true);
    Step(24);  // 0.4 s
    effect->StartPlay(true);
    // If the first countdown were still running, it would have ended at 0.5 s and taken the copy
    // away in the middle of the second play.
    Step(12);  // 0.6 s after the first play, 0.2 s after the second
    EXPECT_TRUE(e->activeSelf());
    // Now 0.6 s after the second play, so the new countdown has ended too.
    Step(24);
    EXPECT_FALSE(e->activeSelf());
    // Ten and not eleven: two plays lead to a single return.
    EXPECT_EQ(manager->IdleCount(Type::PlayerHit01), 10u);
}

}  // namespace

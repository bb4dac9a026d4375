/*
 * Flies a node in fixed 1/60 s steps and checks which points its trail keeps. Points are added by
 * distance moved and dropped by age, so each test picks a step length and a frame count that bring
 * out one of the two.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60.0f;

class TrailRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        node = Node::Create("Knife");
        trail = node->AddComponent<TrailRenderer>();
        trail->time = 0.5f;
        trail->minVertexDistance = 0.1f;
    }
    void TearDown() override { World::Reset(); }
    // Moves the node by STEP each frame for N frames.
    void Fly(const Vec3& step, int n) {
        for (int i = 0; i < n; ++i) {
            node->Translate(step);
            World::Get().Step(kFrame);
        }
    }
    Node* node = nullptr;
    TrailRenderer* trail = nullptr;
};
}  // namespace

TEST_F(TrailRendererTest, MovingLeavesPointsThatExpireAfterTheTrailTime) {
    Fly(Vec3(0.5f, 0, 0), 10);
    // Each 0.5 step exceeds the 0.1 minimum, and ten frames last only 0.17 s of the 0.5 s trail
    // time, so nothing has expired yet.
    EXPECT_GE(trail->positionCount(), 9);
    EXPECT_NEAR(trail->positions().back().position.x, node->position().x, 1e-5)
        << "the head follows the node";
    Fly(Vec3(0), 40);  // standing still for 0.67 s
    EXPECT_LE(trail->positionCount(), 1) << "the streak has faded";
}

TEST_F(TrailRendererTest, SmallMovesDoNotAddPoints) {
    Fly(Vec3(0.01f, 0, 0), 30);  // 0.3 units in 30 frames: about one point per 0.1
    EXPECT_LE(trail->positionCount(), 5);
}

TEST_F(TrailRendererTest, ClearForgetsThePathSoAJumpLeavesNoStreak) {
    Fly(Vec3(0, 0, 0.5f), 10);
    ASSERT_GT(trail->positionCount(), 2);
    trail->Clear();
    node->SetPosition(Vec3(100, 0, 100));  // back from the pool, somewhere else
    EXPECT_EQ(trail->positionCount(), 0);
    Fly(Vec3(0, 0, 0.5f), 3);
    // The new flight keeps x at 100, while points from before the jump had x = 0 and would fail
    // here.
    for (const auto& p : trail->positions()) EXPECT_GT(p.position.x, 99.0f);
}

TEST_F(TrailRendererTest, NotEmittingStopsNewPoints) {
    trail->emitting = false;
    Fly(Vec3(1, 0, 0), 10);
    EXPECT_EQ(trail->positionCount(), 0);
}

/*
 * Checks rays and sphere overlaps against a small fixed scene: a floor with its top at y 0, a wall
 * across the z axis and a trigger ball in front of it. The fixture builds the scene and steps
 * once, so the tests begin with colliders the world has already seen; some then move or add
 * colliders without a step, to show that queries see the scene as it is now.
 */
#include "PhysicsFixture.h"

namespace engine::testing {
namespace {

class QueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The order of creation matters: the overlap test expects the wall before the pad because
        // it entered the world first.
        floor = Wall("Floor", {0, -0.5f, 0}, {100, 1, 100});
        floor->SetLayer(10);
        wall = Wall("Wall", {0, 1, 5}, {10, 2, 1});
        pad = Ball("Pad", {0, 1, 2}, 0.5f, true);
        Step();
    }
    Node* floor = nullptr;
    Node* wall = nullptr;
    Node* pad = nullptr;
};

TEST_F(QueryTest, RayLayerMasksPickWhatTheRaySees) {
    struct Case {
        const char* name;
        int mask;
        QueryTriggerInteraction query;
        const char* hit;  // nullptr: nothing
    };
    const int wallMask = Layers::GetMask("Wall"), floorMask = Layers::GetMask("Floor");
    const std::vector<Case> cases = {
        {"everything", ~0, QueryTriggerInteraction::UseGlobal, "Pad"},
        {"everything but triggers", ~0, QueryTriggerInteraction::Ignore, "Wall"},
        {"walls only", wallMask, QueryTriggerInteraction::UseGlobal, "Wall"},
        {"floor only, level ray", floorMask, QueryTriggerInteraction::UseGlobal, nullptr},
        {"no layer", 0, QueryTriggerInteraction::UseGlobal, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, c.mask, hit, c.query);
        ASSERT_EQ(found, c.hit != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->node().name(), c.hit);
        }
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 20, wallMask, hit));
    // The wall is centred on z 5 and 1 deep, so the near face is at 5 - 0.5 = 4.5 and its normal
    // points back at the ray.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 4.4f, wallMask));  // too short
}

TEST_F(QueryTest, FloorPickFromACameraAbove) {
    RaycastHit hit;
    const Vec3 camera(3, 20, -15);
    const Vec3 target(7, 0, 4);
    // The direction is not of unit length: (4, -20, 19) is about 27.9 long. The target lies on the
    // floor's top, so the hit must be the target itself.
    ASSERT_TRUE(Physics::Raycast(camera, target - camera, 500, Layers::GetMask("Floor"), hit));
    EXPECT_NEAR(hit.point.x, 7, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-5f);
    EXPECT_EQ(hit.collider->node().name(), "Floor");
}

TEST_F(QueryTest, RaycastAllIsNearestFirstAndSeesMovedAndNewColliders) {
    pad->SetPosition({0, 1, 3});     // moved after the last step
    Ball("Late", {0, 1, 1}, 0.25f);  // added after the last step
    // Expected distances: Late at 1 - 0.25 = 0.75, the moved pad at 3 - 0.5 = 2.5, the wall at
    // 4.5. Late comes first although it was added last.
    const auto all = Physics::RaycastAll({0, 1, 0}, {0, 0, 1}, 20);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->node().name(), "Late");
    EXPECT_NEAR(all[1].distance, 2.5f, 1e-4f);
    EXPECT_EQ(all[2].collider->node().name(), "Wall");
}

TEST_F(QueryTest, EndlessRayPassingOverRoundCollidersSeesNothing) {
    // Their ground tracks cross, so both are looked at; a miss must not read as a hit at infinity.
    Node* post = Node::Create("Post");
    post->SetPosition({0, 1, 10});
    post->AddComponent<CapsuleCollider>();
    Ball("Orb", {3, 1, 10}, 0.5f);
    Step();
    for (int steps : {1, 12}) {  // moving, then settled
        SCOPED_TRACE(steps);
        Step(steps);
        // At height 3 the ray clears the orb, whose top is at 1.5; at height 1, below, it runs
        // through both.
        EXPECT_FALSE(Physics::Raycast({-5, 3, 10}, {1, 0, 0}, Physics::Infinity, 1));
        EXPECT_TRUE(Physics::RaycastAll({-5, 3, 10}, {1, 0, 0}, Physics::Infinity, 1).empty());
        EXPECT_TRUE(Physics::Raycast({-5, 1, 10}, {1, 0, 0}, Physics::Infinity, 1));
    }
}

TEST_F(QueryTest, OverlapSphereFindsTouchingCollidersInWorldOrder) {
    // The wall's face is 1.5 away and the pad's surface about 0.72, both within 1.6, while the
    // floor is 1.7 below. The pad is nearer yet listed second, so the order is not by distance.
    const auto near = Physics::OverlapSphere({0, 1.7f, 3}, 1.6f, ~0);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0]->node().name(), "Wall");  // entered the world before the pad
    EXPECT_EQ(near[1]->node().name(), "Pad");
    EXPECT_TRUE(Physics::OverlapSphere({0, 1.7f, 3}, 1.6f, ~0, QueryTriggerInteraction::Ignore).size() == 1u);
    EXPECT_TRUE(Physics::OverlapSphere({30, 5, 30}, 1, ~0).empty());
}

}  // namespace
}  // namespace engine::testing

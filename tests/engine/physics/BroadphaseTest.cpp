// Colliders that settle, wake up, jump far or ride on a parent: the pair search and the queries
// must see each where it is now.
#include <functional>

#include "PhysicsFixture.h"

namespace engine::testing {
namespace {

using BroadphaseTest = PhysicsTest;

TEST_F(BroadphaseTest, WallThatSettledAndThenMovesIsMetWhereItIsNow) {
    Node* door = Wall("Door", {0, 1, 0}, {2, 2, 0.5f});
    Node* ball = Ball("Ball", {0, 1, 6}, 0.3f, true);
    Listen(ball);
    Step(60);  // long enough for both to count as settled
    ASSERT_TRUE(log.empty());

    door->SetPosition({0, 1, 6});
    Step();
    EXPECT_EQ(log, std::vector<std::string>({"Ball<-Door"}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 3}, {0, 0, 1}, 10, Layers::GetMask("Wall"), hit));
    EXPECT_EQ(hit.collider->node().name(), "Door");
    EXPECT_NEAR(hit.distance, 2.75f, 1e-4f);
    // Its old place is empty now.
    EXPECT_FALSE(Physics::Raycast({0, 1, -3}, {0, 0, 1}, 4, Layers::GetMask("Wall"), hit));

    // Settled again at the new place, then gone: nothing is reported against it any more.
    Step(60);
    door->SetPosition({0, 1, -20});
    Step();
    log.clear();
    ball->SetPosition({0, 1, 6.1f});
    Step();
    EXPECT_TRUE(log.empty());
}

TEST_F(BroadphaseTest, FarJumpsStillMeetWhatLiesOnTheWay) {
    // A blade thrown back across the arena in one step sweeps the whole way, past a row of movers.
    std::vector<Node*> posts;
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        posts.push_back(Ball("Post" + std::to_string(i), {-10.0f + 2 * i, 1, 5}, 0.3f));
        expected.push_back("Blade<-Post" + std::to_string(i));
    }
    Node* blade = Ball("Blade", {-15, 1, 8}, 0.2f, true);
    Listen(blade);
    auto nudgePosts = [&] {
        for (Node* p : posts) p->SetPosition(p->position() + Vec3(0, 0, 0.01f));
    };
    for (int frame = 0; frame < 3; ++frame) {
        nudgePosts();
        blade->SetPosition(blade->position() + Vec3(0, 0, -0.01f));
        Step();
    }
    ASSERT_TRUE(log.empty());
    blade->SetPosition({25, 1, 5.03f});
    blade->SetPosition({-15, 1, 5.03f});
    Step();  // went nowhere in the end: nothing met
    ASSERT_TRUE(log.empty()) << log.front();
    nudgePosts();
    blade->SetPosition({25, 1, 5.04f});
    Step();
    EXPECT_EQ(log, expected);
}

TEST_F(BroadphaseTest, SettledCollidersAreSeenAgainWhenAnythingAboutThemChanges) {
    // A settled collider is not looked at each step; whatever changes it must still count.
    struct Case {
        const char* what;
        std::function<void(Node* pad, SphereCollider* shape)> change;
        const char* heard = "Pad<-Hero";
        int startLayer = 0;  // the pad's layer before the change
    };
    const Case cases[] = {
        {"grown", [](Node*, SphereCollider* shape) { shape->radius = 3; }},
        {"moved",
         [](Node* pad, SphereCollider*) {
             pad->SetPosition({1.5f, 1, 0});
         }},
        {"off an ignored layer", [](Node* pad, SphereCollider*) { pad->SetLayer(0); }, "Pad<-Hero", 12},
        {"given a parent that then moves",
         [](Node* pad, SphereCollider*) {
             Node* cart = Node::Create("Cart");
             cart->SetPosition({-3, 0, 0});
             pad->SetParent(cart);
             cart->SetPosition({0, 0, 0});
         }},
        {"turned into a solid and grown",
         [](Node*, SphereCollider* shape) {
             shape->isTrigger = false;
             shape->radius = 3;
         },
         "Pad<=Hero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        log.clear();
        Physics::IgnoreLayerCollision(12, 0, true);
        Node* pad = Ball("Pad", {-1.5f, 1, 0}, 0.5f, true);
        pad->SetLayer(c.startLayer);
        if (pad->layer() == 12) pad->SetPosition({1.5f, 1, 0});
        Listen(pad);
        Ball("Hero", {1.5f, 1, 0}, 0.5f);
        Step(60);  // the pad settles; the hero, standing still, too
        log.clear();
        c.change(pad, pad->GetComponent<SphereCollider>());
        Step();
        EXPECT_EQ(log, std::vector<std::string>({c.heard}));
        Physics::IgnoreLayerCollision(12, 0, false);
    }
}

TEST_F(BroadphaseTest, MoversAreSoughtUnderTheLayerTheyHaveNow) {
    // Movers sit in one list per layer: a change of layer must move one to its new list.
    Physics::IgnoreLayerCollision(12, 13);
    Node* blade = Ball("Blade", {0, 1, 0}, 0.5f, true);
    blade->SetLayer(12);
    Listen(blade);
    Node* shield = Ball("Shield", {0.5f, 1, 0}, 0.5f);
    shield->SetLayer(13);
    auto drift = [&] {
        blade->SetPosition(blade->position() + Vec3(0.01f, 0, 0));
        shield->SetPosition(shield->position() + Vec3(0.01f, 0, 0));
    };
    for (int i = 0; i < 3; ++i) {
        drift();
        Step();
    }
    EXPECT_TRUE(log.empty());
    std::vector<Collider*> found = Physics::OverlapSphere(shield->position(), 0.1f, 1 << 13);
    ASSERT_EQ(found.size(), 1u);

    shield->SetLayer(14);  // meets blades
    drift();
    Step();
    EXPECT_EQ(log, std::vector<std::string>({"Blade<-Shield"}));
    EXPECT_TRUE(Physics::OverlapSphere(shield->position(), 0.1f, 1 << 13).empty());
    EXPECT_EQ(Physics::OverlapSphere(shield->position(), 0.1f, 1 << 14).size(), 1u);
    // Back on the ignored layer, the touch ends without a word; once more on a meeting one, and
    // it is a new touch.
    shield->SetLayer(13);
    drift();
    Step();
    shield->SetLayer(12);
    drift();
    Step();
    EXPECT_EQ(log, std::vector<std::string>({"Blade<-Shield", "Blade<-Shield"}));
}

TEST_F(BroadphaseTest, ChildColliderFollowsItsRootThroughMovesTurnsAndNewParents) {
    Node* cart = Node::Create("Cart");
    Node* arm = cart->CreateChild("Arm");
    arm->SetLocalPosition({2, 0, 0});
    auto* box = arm->AddComponent<BoxCollider>();
    box->size = {2, 1, 1};
    Step();
    auto expectMatches = [&](const char* what) {
        SCOPED_TRACE(what);
        const physics::WorldShape fresh = box->ComputeShape();
        Physics::Simulate(0);
        const physics::WorldShape& live = box->worldShape();
        EXPECT_NEAR(live.center.x, fresh.center.x, 1e-5f);
        EXPECT_NEAR(live.center.y, fresh.center.y, 1e-5f);
        EXPECT_NEAR(live.centerY, fresh.centerY, 1e-5f);
        EXPECT_NEAR(glm::dot(live.axisX, fresh.axisX), 1.0f, 1e-5f);
        EXPECT_NEAR(live.half.x, fresh.half.x, 1e-5f);
    };
    cart->SetPosition({5, 0, 1});
    expectMatches("root moved");
    EXPECT_NEAR(box->worldShape().center.x, 7, 1e-5f);
    cart->SetEulerAngles({0, 90, 0});
    expectMatches("root turned");
    EXPECT_NEAR(box->worldShape().center.y, -1, 1e-5f);  // the arm now points along -z
    arm->SetLocalPosition({0, 0, 3});
    expectMatches("arm slid on the cart");
    Node* other = Node::Create("Other");
    other->SetPosition({-4, 2, 0});
    arm->SetParent(other, false);
    other->SetPosition({-5, 2, 0});
    expectMatches("moved to another parent that then moved");
    other->SetLocalScale({2, 2, 2});
    expectMatches("parent scaled");
    EXPECT_NEAR(box->worldShape().half.x, 2, 1e-5f);
}

}  // namespace
}  // namespace engine::testing

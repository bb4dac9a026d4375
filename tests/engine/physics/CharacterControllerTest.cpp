#include "PhysicsFixture.h"

namespace engine::testing {
namespace {

class ControllerTest : public PhysicsTest {
protected:
    CharacterController* Hero(const Vec3& pos, float radius = 0.5f) {
        Node* n = Node::Create("Hero");
        n->SetLayer(8);
        n->SetPosition(pos);
        auto* cc = n->AddComponent<CharacterController>();
        cc->radius = radius;
        cc->height = 2;
        cc->center = {0, 1, 0};
        return cc;
    }
};

TEST_F(ControllerTest, SlidesAlongAWallWithoutLosingTheParallelPart) {
    Node* wall = Wall("Wall", {0, 1, 0}, {20, 2, 1});  // face at z = -0.5
    CharacterController* cc = Hero({0, 0, -2});
    const CollisionFlags flags = cc->Move({2, 0, 3});
    const Vec3 p = cc->node().position();
    EXPECT_NEAR(p.z, -0.5f - 0.5f - cc->skinWidth, 1e-3f);
    EXPECT_NEAR(p.x, 2, 1e-3f);  // the slide keeps the whole move along the face
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
    EXPECT_FALSE(cc->isGrounded());
    ASSERT_EQ(cc->hits().size(), 1u);
    EXPECT_EQ(&cc->hits()[0].collider->node(), wall);
    EXPECT_NEAR(cc->hits()[0].normal.z, -1, 1e-4f);

    // Pushing on into the wall from there moves it no further in, and still slides.
    cc->Move({-1, 0, 1});
    EXPECT_NEAR(cc->node().position().z, p.z, 1e-4f);
    EXPECT_NEAR(cc->node().position().x, 1, 1e-3f);
}

TEST_F(ControllerTest, SlidingAlongATurnedWallReportsItOncePerMove) {
    // Once slid along a face, the rest of the move runs along it: rounding must not make the same
    // face block it again (a second hit, and one bend fewer for whatever comes next).
    for (float yaw : {17.0f, 33.7f, 61.3f, 112.9f}) {
        World::Reset();
        Wall("Wall", {0, 1, 0}, {30, 2, 1}, yaw);
        const float a = glm::radians(yaw);
        const Vec3 out(-std::sin(a), 0, -std::cos(a));  // the face's normal
        const Vec3 along(std::cos(a), 0, -std::sin(a));
        CharacterController* cc = Hero(out * 1.2f);
        for (int i = 0; i < 40; ++i) {
            cc->Move((along - out * 0.6f) * 0.08f);
            EXPECT_LE(cc->hits().size(), 1u) << "yaw " << yaw << " move " << i;
        }
        EXPECT_NEAR(glm::dot(cc->node().position(), out), 0.5f + 0.5f + cc->skinWidth, 2e-3f)
            << "yaw " << yaw;
    }
}

TEST_F(ControllerTest, StopsInAnInsideCornerAndNeverPassesIt) {
    Wall("North", {0, 1, 1}, {4, 2, 0.2f});
    Wall("East", {1, 1, 0}, {0.2f, 2, 4});
    CharacterController* cc = Hero({-1, 0, -1}, 0.4f);
    for (int i = 0; i < 60; ++i) cc->Move({0.3f, 0, 0.3f});
    const Vec3 p = cc->node().position();
    EXPECT_NEAR(p.x, 0.9f - 0.4f - cc->skinWidth, 2e-3f);
    EXPECT_NEAR(p.z, 0.9f - 0.4f - cc->skinWidth, 2e-3f);
}

TEST_F(ControllerTest, OutsideCornerIsRoundedAndDiagonalCornerIsNotCut) {
    // Two boxes touching only at a corner: the diagonal between them is closed.
    Wall("A", {-1, 1, -1}, {2, 2, 2});
    Wall("B", {1, 1, 1}, {2, 2, 2});
    CharacterController* cc = Hero({-1.5f, 0, 1.5f}, 0.3f);
    for (int i = 0; i < 30; ++i) cc->Move({0.2f, 0, -0.2f});
    const Vec3 p = cc->node().position();
    EXPECT_LT(p.x - p.z, 0.0f);  // still on its own side of the corner
    EXPECT_GE(physics::ShapeContact(
                  cc->worldShape(),
                  Wall("Probe", {-1, 1, -1}, {2, 2, 2})->GetComponent<BoxCollider>()->ComputeShape())
                  .separation,
              0.0f);
}

TEST_F(ControllerTest, GapNarrowerThanTheBodyIsClosed) {
    Wall("Left", {-1.2f, 1, 0}, {2, 2, 0.5f});
    Wall("Right", {1.2f, 1, 0}, {2, 2, 0.5f});  // 0.4 gap
    CharacterController* cc = Hero({0, 0, -2}, 0.3f);
    for (int i = 0; i < 20; ++i) cc->Move({0, 0, 0.5f});
    // Held where the circle meets both wall corners at (+-0.2, -0.25).
    const float r = 0.3f + cc->skinWidth;
    EXPECT_NEAR(cc->node().position().z, -0.25f - std::sqrt(r * r - 0.04f), 1e-3f);
    cc->radius = 0.15f;  // a slimmer body fits
    for (int i = 0; i < 20; ++i) cc->Move({0, 0, 0.5f});
    EXPECT_GT(cc->node().position().z, 2);
}

TEST_F(ControllerTest, IgnoresTriggersAndItsOwnModelButMeetsOtherFighters) {
    Node* gate = Node::Create("Gate");
    gate->AddComponent<BoxCollider>()->isTrigger = true;
    gate->SetPosition({0, 1, 0});
    CharacterController* cc = Hero({0, 0, -3});
    Node* model = cc->node().CreateChild("Model");
    auto* body = model->AddComponent<CapsuleCollider>();
    body->center = {0, 1, 0};
    cc->Move({0, 0, 2.5f});
    EXPECT_NEAR(cc->node().position().z, -0.5f, 1e-4f);

    CharacterController* rival = Hero({0, 0, 2});
    cc->Move({0, 0, 3});
    EXPECT_NEAR(cc->node().position().z, 2 - 1 - cc->skinWidth, 1e-3f);
    EXPECT_NEAR(rival->node().position().z, 2, 1e-6f);  // not pushed
}

TEST_F(ControllerTest, SlideTurnedOffTheFirstPathStopsAtAWallBesideIt) {
    // A slanted face ahead turns a move along +x toward +z, where a second wall lies beside the
    // straight path: the slide must meet it rather than end inside it.
    Node* slant = Wall("Slant", {1.1314f, 1, -1.1314f}, {2, 2, 6}, 45);  // face 0.6 from the start
    Node* side = Wall("Side", {0, 1, 1.25f}, {6, 2, 1});                 // face at z = 0.75
    CharacterController* cc = Hero({0, 0, 0});
    cc->Move({1.5f, 0, 0});
    const physics::WorldShape body = cc->ComputeShape();
    for (Node* wall : {slant, side})
        EXPECT_GE(physics::ShapeContact(body, wall->GetComponent<BoxCollider>()->ComputeShape()).separation,
                  -1e-3f)
            << wall->name();
    EXPECT_NEAR(cc->node().position().z, 0.75f - 0.5f - cc->skinWidth, 2e-3f);
    ASSERT_EQ(cc->hits().size(), 2u);
    EXPECT_EQ(&cc->hits()[0].collider->node(), slant);
    EXPECT_EQ(&cc->hits()[1].collider->node(), side);
}

TEST_F(ControllerTest, StartingInsideAWallIsPushedOut) {
    Wall("Wall", {0, 1, 0}, {4, 2, 1});
    CharacterController* cc = Hero({0.3f, 0, 0.2f});
    cc->Move({0, 0, 0});
    EXPECT_NEAR(cc->node().position().z, 1.0f, 1e-3f);  // out of the nearer face
}

TEST_F(ControllerTest, FloorUnderfootDoesNotHoldBackWalking) {
    Node* floor = Wall("Floor", {0, -0.5f, 0}, {100, 1, 100});
    floor->SetLayer(10);
    CharacterController* cc = Hero({0, 0, 0});
    const CollisionFlags flags = cc->Move({3, 0, 4});
    EXPECT_NEAR(cc->node().position().x, 3, 1e-4f);
    EXPECT_NEAR(cc->node().position().z, 4, 1e-4f);
    EXPECT_NEAR(cc->node().position().y, 0, 1e-4f);
    EXPECT_FALSE(HasFlag(flags, CollisionFlags::Sides));
}

TEST_F(ControllerTest, DisabledControllerDoesNotMove) {
    CharacterController* cc = Hero({0, 0, 0});
    cc->SetEnabled(false);
    cc->Move({1, 0, 0});
    EXPECT_FLOAT_EQ(cc->node().position().x, 0);
}

TEST_F(ControllerTest, WalkingIntoATriggerReportsItOnTheNextStep) {
    Node* heal = Node::Create("Healer");
    heal->SetTag("TownHealer");
    heal->SetPosition({0, 1, 0});
    heal->AddComponent<SphereCollider>()->isTrigger = true;
    CharacterController* cc = Hero({0, 0, -3});
    Listen(&cc->node());
    Step();
    cc->Move({0, 0, 6});  // straight through it within one frame
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Hero<-Healer"}));
}

}  // namespace
}  // namespace engine::testing

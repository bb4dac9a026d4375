/*
 * Small scenes are stepped by hand, and the enter events they give are compared, in order, with
 * the strings gathered in the fixture's shared log. Listen puts a recorder on a node: it writes
 * receiver<-other for a trigger and receiver<=other for a solid touch, and keeps the full
 * Collision for tests that look at normals and velocities. Tests that place a node and then shift
 * it take one step in between, because the path of the move runs from the pose of the last step to
 * the new one. The remaining tests cover forces, template loading, ignored layers and a world
 * reset.
 */
#include "PhysicsFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Templates.h"

namespace engine::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(PhysicsTest, TriggerEntersOncePerTouchOnBothSidesAndAgainAfterSeparation) {
    Node* gate = Node::Create("Gate");
    gate->AddComponent<BoxCollider>()->isTrigger = true;
    gate->SetTag("TownGate");
    Listen(gate);
    Node* hero = Ball("Hero", {-3, 0, 0}, 0.5f);
    Listen(hero);
    Step();
    EXPECT_TRUE(log.empty());

    // At -0.8 the ball reaches to -0.3, inside the gate. The other three positions keep up the
    // same touch, so they must add nothing to the log.
    for (float x : {-0.8f, -0.2f, 0.3f, 0.2f}) {  // in, and staying in
        hero->SetPosition({x, 0, 0});
        Step();
    }
    EXPECT_EQ(log, (Strings{"Gate<-Hero", "Hero<-Gate"}));

    // Leaving logs nothing itself but ends the touch. At 0.9 the ball reaches in to 0.4, so both
    // sides are due a fresh enter.
    hero->SetPosition({3, 0, 0});  // out
    Step();
    hero->SetPosition({0.9f, 0, 0});  // touching again
    Step();
    EXPECT_EQ(log, (Strings{"Gate<-Hero", "Hero<-Gate", "Gate<-Hero", "Hero<-Gate"}));
}

TEST_F(PhysicsTest, FastWeaponThatCrossesThinWallInOneStepStillHitsIt) {
    // 30 units per second at 30 frames per second: one unit per step through a 0.1 wall.
    Node* wall = Wall("Wall", {0, 1, 0}, {4, 2, 0.1f});
    wall->SetTag("WeaponWall");
    Listen(wall);
    // The knife's front is at -0.6 before the move and its back at 0.2 after it, both clear of the
    // wall's -0.05 to 0.05. Only a check of the path between the two poses can find this hit.
    Node* knife = Ball("Knife", {0, 1, -0.7f}, 0.1f);
    ContactLog* hits = Listen(knife);
    Step(1, 1.0f / 30);
    knife->SetPosition({0, 1, 0.3f});  // from 0.7 in front to 0.3 behind
    Step(1, 1.0f / 30);

    EXPECT_EQ(log, (Strings{"Wall<=Knife", "Knife<=Wall"}));
    ASSERT_EQ(hits->collisions.size(), 1u);
    const Collision& c = hits->collisions[0];
    EXPECT_EQ(c.node(), wall);
    ASSERT_EQ(c.contactCount(), 1);
    // The normal points out of the wall's face that the knife came through.
    EXPECT_NEAR(c.GetContact(0).normal.z, -1, 1e-4f);
    EXPECT_NEAR(c.GetContact(0).point.z, -0.05f, 0.03f);
    EXPECT_NEAR(c.relativeVelocity.z, 30, 1e-2f);
}

// A yaw of 30 degrees turns the near face's normal to about (-0.5, 0, -0.866), whatever the slant
// of the knife's path. The wall hears the same contact with the normal reversed, hence the dot
// product of -1.
TEST_F(PhysicsTest, ContactNormalIsTheFaceOfATurnedWall) {
    Node* wall = Wall("Wall", {0, 1, 0}, {6, 2, 0.4f}, 30);
    Node* knife = Ball("Knife", {-1, 1, -3}, 0.1f);
    ContactLog* hits = Listen(knife);
    ContactLog* wallHits = Listen(wall);
    Step();
    knife->SetPosition({0.5f, 1, 1});
    Step();
    ASSERT_EQ(hits->collisions.size(), 1u);
    const Vec3 n = hits->collisions[0].GetContact(0).normal;
    EXPECT_NEAR(n.x, -std::sin(glm::radians(30.0f)), 1e-3f);
    EXPECT_NEAR(n.z, -std::cos(glm::radians(30.0f)), 1e-3f);
    ASSERT_EQ(wallHits->collisions.size(), 1u);
    EXPECT_NEAR(glm::dot(wallHits->collisions[0].GetContact(0).normal, n), -1, 1e-4f);
}

TEST_F(PhysicsTest, ContactsArriveBeforeUpdatesOfTheFrame) {
    Node* pad = Node::Create("Pad");
    pad->AddComponent<SphereCollider>()->isTrigger = true;
    Listen(pad)->logUpdates = true;
    Node* gem = Ball("Gem", {5, 0, 0}, 0.3f);
    Step();
    // The first step has already logged an update of the pad; dropping it leaves just the frame
    // under test.
    log.clear();
    gem->SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(log, (Strings{"Pad<-Gem", "Pad:update"}));
}

TEST_F(PhysicsTest, EventOrderIsTheSameForTheSameInputs) {
    auto run = [this] {
        // Both runs start from an emptied world and log, so they can differ only if the order
        // depends on something besides the inputs, such as memory addresses.
        World::Reset();
        log.clear();
        for (int i = 0; i < 4; ++i) {
            Node* t = Ball("T" + std::to_string(i), {static_cast<float>(i), 0, 0}, 0.4f, true);
            Listen(t);
        }
        Node* sweeper = Ball("S", {-2, 0, 0}, 0.3f);
        Listen(sweeper);
        Step();
        sweeper->SetPosition({5, 0, 0});  // crosses all four in one step
        Step();
        return log;
    };
    // Four balls touched, each heard on both sides, make the eight entries.
    const Strings first = run();
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(run(), first);
    // Events go out in the order the colliders entered the world.
    EXPECT_EQ(first[0], "T0<-S");
    EXPECT_EQ(first[7], "S<-T3");
}

TEST_F(PhysicsTest, DisabledColliderIsGoneAndReportsAgainWhenEnabled) {
    Node* gem = Node::Create("Gem");
    auto* pickup = gem->AddComponent<SphereCollider>();
    pickup->isTrigger = true;
    Listen(gem);
    pickup->SetEnabled(false);
    Ball("Hero", {0.2f, 0, 0}, 0.5f);
    Step(3);
    EXPECT_TRUE(log.empty());
    // The ray ends at x = -0.5, short of the hero's near side at 0.2 - 0.5 = -0.3, so the hero
    // cannot be what it hits.
    EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, {1, 0, 0}, 4.5f, ~0));

    pickup->SetEnabled(true);  // the hero stands on it: it reports when it comes back
    Step();
    EXPECT_EQ(log, (Strings{"Gem<-Hero"}));
}

// Destroys whatever it touches, at once.
class Crusher : public Component {
public:
    void OnTriggerEnter(Collider& other) override { DestroyImmediate(&other.node()); }
};

TEST_F(PhysicsTest, ReceiverThatDestroysTheOtherStopsItsRemainingEvents) {
    // The pit is created before A, so its side of the event goes out first and A is gone before
    // A's own recorder is due.
    Node* pit = Node::Create("Pit");
    pit->AddComponent<BoxCollider>()->isTrigger = true;
    pit->AddComponent<Crusher>();
    Node* a = Ball("A", {3, 0, 0}, 0.3f);
    Listen(a);
    Step();
    a->SetPosition({0, 0, 0});
    Step();
    // One more step shows that nothing is delivered late for the destroyed node.
    Step();
    EXPECT_TRUE(log.empty());  // A was destroyed before its own side of the event
}

TEST_F(PhysicsTest, RigidbodySlidesAlongAWallAndReportsTheTouch) {
    Wall("Wall", {0, 1, 0}, {20, 2, 1});  // face at z = -0.5
    Node* gem = Ball("Gem", {0, 1, -2}, 0.25f);
    auto* rb = gem->AddComponent<Rigidbody>();
    ContactLog* hits = Listen(gem);
    // VelocityChange ignores mass. The gem has 1.25 units to go before it touches the face, about
    // 13 steps at 6 units per second, and slides for the rest of the 60.
    rb->AddForce({3, 0, 6}, ForceMode::VelocityChange);
    Step(60);
    // Stopped at the face, still moving along it.
    EXPECT_NEAR(gem->position().z, -0.75f, 0.02f);
    EXPECT_NEAR(rb->velocity.z, 0, 1e-4f);
    EXPECT_NEAR(rb->velocity.x, 3, 1e-4f);
    EXPECT_GT(gem->position().x, 2.5f);
    // Dozens of steps in contact with the face still count as one touch.
    ASSERT_EQ(hits->collisions.size(), 1u);
    EXPECT_NEAR(hits->collisions[0].GetContact(0).normal.z, -1, 1e-3f);
}

TEST_F(PhysicsTest, RigidbodyForceModesAndDrag) {
    Node* n = Node::Create("Body");
    auto* rb = n->AddComponent<Rigidbody>();
    rb->mass = 2;
    // An impulse of 4 on a mass of 2 adds a velocity of 2 at once, without a step.
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(rb->velocity.x, 2);
    // A plain force waits for the step: 120 / 2 / 60 adds 1, which makes 3. The position then
    // advances with the new velocity, not the old one.
    rb->AddForce({120, 0, 0});  // over one step of 1/60 s
    Step();
    EXPECT_FLOAT_EQ(rb->velocity.x, 3);
    EXPECT_NEAR(n->position().x, 3.0f / 60, 1e-5f);
    rb->isKinematic = true;
    // A kinematic body keeps its velocity of 3 but is not moved by it, which is why the drag below
    // still starts from 3.
    Step();
    EXPECT_NEAR(n->position().x, 3.0f / 60, 1e-5f);
    rb->isKinematic = false;
    rb->drag = 30;  // half the velocity per 1/60 s
    Step();
    EXPECT_FLOAT_EQ(rb->velocity.x, 1.5f);
    EXPECT_FALSE(rb->useGravity);
}

TEST_F(PhysicsTest, TemplateFieldsLoadAndTyposFail) {
    const Json good = Json::parse(R"({"name": "Gem", "layer": "Wall", "components": [
        {"Rigidbody": {"isKinematic": true, "useGravity": false}},
        {"SphereCollider": {"isTrigger": true, "radius": 0.6, "center": [0, 0.5, 0]}},
        {"BoxCollider": {"size": [1, 2, 3], "enabled": false}},
        {"CapsuleCollider": {"radius": 0.4, "height": 1.8}},
        {"CharacterController": {"radius": 0.3, "height": 1.5, "skinWidth": 0.02, "center": [0, 0.75, 0]}}]})");
    std::vector<std::string> errors;
    Node* n = Templates::Build(good, nullptr, "gem.json", errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(n->GetComponent<Rigidbody>()->isKinematic);
    auto* sphere = n->GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_FLOAT_EQ(sphere->radius, 0.6f);
    EXPECT_FLOAT_EQ(sphere->center.y, 0.5f);
    EXPECT_FALSE(n->GetComponent<BoxCollider>()->enabled());
    EXPECT_FLOAT_EQ(n->GetComponent<BoxCollider>()->size.z, 3);
    EXPECT_FLOAT_EQ(n->GetComponent<CapsuleCollider>()->height, 1.8f);
    EXPECT_FLOAT_EQ(n->GetComponent<CharacterController>()->skinWidth, 0.02f);

    const Json typo = Json::parse(R"({"name": "Bad", "components": [{"SphereCollider": {"radus": 1}}]})");
    errors.clear();
    // A misspelled field must not be dropped silently: the one error has to name the key, so that
    // whoever wrote the template can find it.
    Templates::Build(typo, nullptr, "bad.json", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("radus"), std::string::npos);
}

TEST_F(PhysicsTest, IgnoredLayerPairsNeitherTouchNorBlock) {
    Physics::IgnoreLayerCollision(8, 9);
    Node* wall = Wall("Wall", {0, 1, 0}, {4, 2, 0.2f});
    Listen(wall);
    Node* hero = Node::Create("Hero");
    hero->SetLayer(8);
    hero->SetPosition({0, 1, -2});
    auto* cc = hero->AddComponent<CharacterController>();
    Step();
    // With the pair ignored, the move from -2 runs its full 4 units through the wall. The last
    // check reads the pair back in swapped order, since the setting has no direction.
    cc->Move({0, 0, 4});
    Step();
    EXPECT_NEAR(hero->position().z, 2, 1e-4f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
}

TEST_F(PhysicsTest, ReinstallsItselfAfterWorldReset) {
    Node* pad = Node::Create("Pad");
    pad->AddComponent<SphereCollider>()->isTrigger = true;
    Listen(pad);
    Step();
    World::Reset();
    log.clear();
    pad = Node::Create("Pad");
    pad->AddComponent<SphereCollider>()->isTrigger = true;
    Listen(pad);
    // The hero already stands on the new pad, so the first step after the reset owes an enter; an
    // empty log would mean that physics no longer runs.
    Ball("Hero", {0, 0, 0}, 0.5f);
    Step();
    EXPECT_EQ(log, (Strings{"Pad<-Hero"}));  // exactly once: one hook, stepping once
}

}  // namespace
}  // namespace engine::testing

/*
 * Gives physics tests a freshly reset world, a few named layers, shorthand for making walls and
 * balls, and a log of contacts. SetUp resets the world before each test, Step advances it and
 * checks its invariants frame by frame, and TearDown checks them once more before the reset would
 * wipe the evidence. Nodes passed to Listen all write to the fixture's one log, so its lines show
 * the order of events across nodes.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine::testing {

// Writes every contact it hears about into a shared log, as "receiver<-other" lines.
class ContactLog : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<Collision> collisions;

    void OnTriggerEnter(Collider& other) override {
        // Triggers are logged as "A<-B" and collisions as "A<=B", so a line tells the kind of
        // contact as well as who heard it.
        if (log) log->push_back(node().name() + "<-" + other.node().name());
    }
    void OnCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        if (log) log->push_back(node().name() + "<=" + c.node()->name());
    }
    void Update() override {
        if (log && logUpdates) log->push_back(node().name() + ":update");
    }
    bool logUpdates = false;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Layers::Define(9, "Wall");
        Layers::Define(10, "Floor");
        Layers::Define(8, "CharacterNormal");
        // The ignored pairs are cleared one by one, so that a pair ignored by an earlier test
        // can't hide contacts in this one.
        for (int a = 0; a < 32; ++a)
            for (int b = 0; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
        Physics::autoSimulation = true;
    }
    void TearDown() override {
        EXPECT_EQ(PhysicsWorld::Get().Validate(), "");
        World::Reset();
    }

    // Frames of DT; the world's invariants must hold after each.
    static void Step(int frames = 1, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) {
            World::Get().Step(dt);
            // A failed ASSERT returns from Step only; the test that called it carries on with its
            // next line.
            ASSERT_EQ(PhysicsWorld::Get().Validate(), "") << "after frame " << i + 1 << " of " << frames;
        }
    }

    Node* Wall(const std::string& name, const Vec3& pos, const Vec3& size, float yaw = 0) {
        Node* n = Node::Create(name);
        n->SetPosition(pos);
        n->SetEulerAngles({0, yaw, 0});
        n->SetLayer(9);
        n->AddComponent<BoxCollider>()->size = size;
        return n;
    }
    Node* Ball(const std::string& name, const Vec3& pos, float radius, bool trigger = false) {
        Node* n = Node::Create(name);
        n->SetPosition(pos);
        auto* s = n->AddComponent<SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        return n;
    }
    ContactLog* Listen(Node* n) {
        auto* l = n->AddComponent<ContactLog>();
        l->log = &log;
        return l;
    }

    std::vector<std::string> log;
};

}  // namespace engine::testing

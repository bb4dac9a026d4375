/*
 * Checks how a node finds its components by class. The tests add components of a small class tree
 * to nodes, then compare the lookups with the pointers that AddComponent returned. They cover base
 * classes, walks up and down the node tree, destroyed and inactive parts, and an add whose
 * declared type does not fit the object. The fixture resets the world around each test, so nodes
 * of one test do not reach the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"

using namespace engine;

// In a named namespace, like the game's classes.
namespace shapes {
// Rounded is a Box and a Shape, Circle is a Shape but no Box, and Label stands outside the Shape
// branch.
class Shape : public Component {};
class Box : public Shape {};
class Rounded : public Box {};
class Circle : public Shape {};
class Label : public Component {};
// Not a component: it comes first, so the component part of a Heard does not start the object.
class Listener {
public:
    virtual ~Listener() = default;
    int heard = 0;
};
class Heard : public Listener, public Circle {};
}  // namespace shapes

using namespace shapes;

namespace {
class ComponentTypeTest : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
};
}  // namespace

TEST_F(ComponentTypeTest, LookUpsFindTheClassAndEveryClassItDerivesFrom) {
    Node* n = Node::Create("n");
    auto* label = n->AddComponent<Label>();
    auto* rounded = n->AddComponent<Rounded>();
    auto* circle = n->AddComponent<Circle>();
    auto* heard = n->AddComponent<Heard>();

    // The component added first wins: every component is a Component, so the label is found. A
    // Shape lookup passes over it to rounded.
    EXPECT_EQ(n->GetComponent<Component>(), label);
    EXPECT_EQ(n->GetComponent<Shape>(), rounded);
    EXPECT_EQ(n->GetComponent<Box>(), rounded);
    EXPECT_EQ(n->GetComponent<Rounded>(), rounded);
    EXPECT_EQ(n->GetComponent<Circle>(), circle);
    // The pointer handed back is the object's own part of that class.
    EXPECT_EQ(n->GetComponent<Heard>(), heard);
    // Casting both sides to Listener compares the addresses of that base part, which would differ
    // if the lookup returned an unadjusted pointer.
    EXPECT_EQ(static_cast<Listener*>(n->GetComponent<Heard>()), static_cast<Listener*>(heard));
    EXPECT_EQ(n->GetComponents<Shape>(), (std::vector<Shape*>{rounded, circle, heard}));
    EXPECT_EQ(n->GetComponents<Circle>(), (std::vector<Circle*>{circle, heard}));
    EXPECT_EQ(n->GetComponents<Box>(), (std::vector<Box*>{rounded}));

    Node* bare = Node::Create("bare");
    bare->AddComponent<Label>();
    EXPECT_EQ(bare->GetComponent<Shape>(), nullptr);
    EXPECT_EQ(bare->GetComponent<Rounded>(), nullptr);
    EXPECT_TRUE(bare->GetComponents<Circle>().empty());
}

TEST_F(ComponentTypeTest, LookUpsSkipDestroyedComponentsAndWalkTheTree) {
    Node* root = Node::Create("root");
    Node* mid = root->CreateChild("mid");
    Node* leaf = mid->CreateChild("leaf");
    auto* rootBox = root->AddComponent<Box>();
    auto* midBox = mid->AddComponent<Box>();
    auto* leafCircle = leaf->AddComponent<Circle>();

    // The walk starts at the leaf itself. It has no Box, so the nearest ancestor's is found, ahead
    // of the root's.
    EXPECT_EQ(leaf->GetComponentInParent<Box>(), midBox);
    EXPECT_EQ(leaf->GetComponentInParent<Shape>(), leafCircle);
    EXPECT_EQ(root->GetComponentInChildren<Circle>(), leafCircle);
    EXPECT_EQ(root->GetComponentsInChildren<Shape>(), (std::vector<Shape*>{rootBox, midBox, leafCircle}));

    // Takes effect at once, without a frame step, so midBox must not be dereferenced from here on.
    DestroyImmediate(midBox);
    EXPECT_EQ(mid->GetComponent<Box>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInParent<Box>(), rootBox);
    // This also hides the leaf below mid. Passing true brings inactive nodes back into the search,
    // but not the destroyed box.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Shape>(), (std::vector<Shape*>{rootBox}));
    EXPECT_EQ(root->GetComponentsInChildren<Shape>(true), (std::vector<Shape*>{rootBox, leafCircle}));
}

TEST_F(ComponentTypeTest, AComponentAddedUnderAnotherClassIsRefused) {
    Node* n = Node::Create("n");
    LogCapture log;
    // The declared type is checked against the object: a Circle is a Shape but not a Box, so
    // nothing is attached.
    EXPECT_EQ(n->AddComponentObject(std::make_unique<Circle>(), ComponentType::Of<Box>()), nullptr);
    EXPECT_TRUE(log.Contains("the component is not a shapes::Box"));
    EXPECT_EQ(n->componentCount(), 0);
    Component* added = n->AddComponentObject(std::make_unique<Circle>(), ComponentType::Of<Circle>());
    EXPECT_EQ(n->GetComponent<Shape>(), added);
}

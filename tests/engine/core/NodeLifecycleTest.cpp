/*
 * Pins down the order in which nodes and components get their callbacks, and how node changes
 * spread through the tree. Recording components append to one shared list of strings, which the
 * tests compare after stepping the world frame by frame. Other tests look at parenting, the
 * version counters, change hooks and scene replacement without stepping at all. The fixture resets
 * the world and empties the list, so each test sees only its own calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
// Shared by all recording components, so it shows the order between components as well as within
// one.
std::vector<std::string> calls;

// Logs each callback under its id, so entries of several recorders can be told apart in the shared
// list.
class Recorder : public Component {
public:
    explicit Recorder(std::string id = "r") : id(std::move(id)) {}
    void Awake() override { calls.push_back(id + ".Awake"); }
    void OnEnable() override { calls.push_back(id + ".OnEnable"); }
    void Start() override { calls.push_back(id + ".Start"); }
    void Update() override { calls.push_back(id + ".Update"); }
    void LateUpdate() override { calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(id + ".OnDestroy"); }
    std::string id;
};

// Creates a sibling node during its own Update: it must not update in that same pass.
class Spawner : public Component {
public:
    void Update() override {
        // Update runs every frame; the flag limits this to a single child, so later frames do not
        // add to the log.
        if (!spawned) {
            spawned = true;
            Node::Create("child")->AddComponent<Recorder>("spawned");
        }
    }
    bool spawned = false;
};

// Runs only in Update, only in LateUpdate, and one that runs nothing each frame.
class UpdateOnly : public Component {
public:
    void Update() override { calls.push_back("update"); }
};
class LateOnly : public Component {
public:
    void LateUpdate() override { calls.push_back("late"); }
};
class Quiet : public Component {};

class NodeLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the clear, so any callbacks it sets off are wiped from the list
        // too.
        World::Reset();
        calls.clear();
    }
    void TearDown() override { World::Reset(); }
    void Step() { World::Get().Step(1.0f / 60); }
};
}  // namespace

TEST_F(NodeLifecycleTest, CallbacksRunInTheFrameOrder) {
    Node* n = Node::Create("a");
    n->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before any frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    Step();
    Step();
    // Start waits for the first step and runs just ahead of the first Update. The second step adds
    // only the two frame calls.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                               "a.Update", "a.LateUpdate"}));
}

TEST_F(NodeLifecycleTest, OnlyComponentsWithFrameCallsStayOnTheUpdateList) {
    Node* n = Node::Create("a");
    n->AddComponent<Quiet>();
    auto* quiet = n->AddComponent<Quiet>();
    n->AddComponent<LateOnly>();
    n->AddComponent<UpdateOnly>();
    Step();  // components join the lists once they have started
    EXPECT_EQ(World::Get().updateListSize(), 1u);
    EXPECT_EQ(World::Get().lateUpdateListSize(), 1u);
    // Enabled again, a quiet one does not come back.
    quiet->SetEnabled(false);
    // Enabling could put the component back on the lists, so the sizes are checked again after two
    // more steps.
    quiet->SetEnabled(true);
    Step();
    Step();
    EXPECT_EQ(World::Get().updateListSize(), 1u);
    EXPECT_EQ(World::Get().lateUpdateListSize(), 1u);
    // The late component was added first but still logs last: the whole update pass comes before
    // the late pass.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "late", "update", "late", "update", "late"}));
}

// Whether a class updates is read from the class: an override that calls the base one, an
// inherited one and a private one all update every frame.
TEST_F(NodeLifecycleTest, EveryClassWithItsOwnUpdateIsCalledEveryFrame) {
    class CallsBase : public Component {
    public:
        void Update() override {
            // The base version is called in every frame, so running it must not take the component
            // off the update list.
            Component::Update();
            calls.push_back("callsBase");
        }
        void LateUpdate() override {
            Component::LateUpdate();
            calls.push_back("callsBaseLate");
        }
    };
    // Has no override of its own; the one in UpdateOnly must count for it.
    class Inherits : public UpdateOnly {};
    class Private : public Component {
        // Access is checked against the static type of the call, so a virtual call through
        // Component still reaches a private override.
        void Update() override { calls.push_back("private"); }
    };
    Node* n = Node::Create("a");
    n->AddComponent<CallsBase>();
    n->AddComponent<Inherits>();
    n->AddComponent<Private>();
    n->AddComponent<Quiet>();
    for (int i = 0; i < 3; ++i) Step();
    // One frame's worth: three updates in the order the components were added, then the single
    // late one. Quiet logs nothing.
    const std::vector<std::string> frame{"callsBase", "update", "private", "callsBaseLate"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(World::Get().updateListSize(), 3u);
    EXPECT_EQ(World::Get().lateUpdateListSize(), 1u);
}

TEST_F(NodeLifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    Node* parent = Node::Create("p");
    // Deactivated before the child exists, so the child is inactive through its parent alone.
    parent->SetActive(false);
    Node* child = parent->CreateChild("c");
    child->AddComponent<Recorder>("c");
    Step();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // Activation runs the held back Awake and OnEnable at once, without a step.
    parent->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    // No step has run while active, so the recorder is disabled before it ever started.
    parent->SetActive(false);
    EXPECT_EQ(calls.back(), "c.OnDisable");
    Step();
    EXPECT_EQ(calls.back(), "c.OnDisable");  // no Start or Update while inactive
}

TEST_F(NodeLifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsGoNull) {
    Node* n = Node::Create("a");
    auto* r = n->AddComponent<Recorder>("a");
    // Refs turn false once their target is destroyed, which a raw pointer could not show.
    Ref<Node> nodeRef(n);
    Ref<Recorder> compRef(r);
    // Gets Start out of the way, so the frame checked below holds only its updates and the
    // teardown.
    Step();
    Destroy(n);
    EXPECT_TRUE(nodeRef);  // still there during the frame
    calls.clear();
    Step();  // destruction happens at the end of this frame, after its updates
    // Both frame calls still run after Destroy; OnDisable then comes before OnDestroy.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(nodeRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);
}

TEST_F(NodeLifecycleTest, DestroyImmediateTakesChildrenAndIsSafeFromInsideACallback) {
    class SelfDestroyer : public Component {
    public:
        // Destroys the node that owns the running component, so the update pass has to cope with
        // its current entry going away.
        void Update() override { DestroyImmediate(&node()); }
    };
    Node* root = Node::Create("root");
    Node* child = root->CreateChild("child");
    child->AddComponent<Recorder>("child");
    root->AddComponent<SelfDestroyer>();
    Ref<Node> childRef(child);
    Step();
    EXPECT_FALSE(childRef);
    // Only the presence of the call matters here, not its place among the others.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "child.OnDestroy"), calls.end());
    Step();  // nothing left to update, nothing crashes
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);
}

TEST_F(NodeLifecycleTest, ComponentsCreatedDuringUpdateStartNextFrame) {
    Node::Create("s")->AddComponent<Spawner>();
    Step();
    // The child is awake and enabled within the spawning frame, but its Start, Update and
    // LateUpdate all wait for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable", "spawned.Start",
                                               "spawned.Update", "spawned.LateUpdate"}));
}

TEST_F(NodeLifecycleTest, DisabledComponentSkipsUpdateAndReenablesWithoutSecondStart) {
    Node* n = Node::Create("a");
    auto* r = n->AddComponent<Recorder>("a");
    Step();
    r->SetEnabled(false);
    // Disabling logs OnDisable, so the list is cleared after it and must then stay empty through
    // the step.
    calls.clear();
    Step();
    EXPECT_TRUE(calls.empty());
    r->SetEnabled(true);
    Step();
    // OnEnable runs again on each enabling, while Start is not repeated.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnEnable", "a.Update", "a.LateUpdate"}));
}

TEST_F(NodeLifecycleTest, ReparentingKeepsWorldPoseAndSiblingOrderIsAdjustable) {
    Node* a = Node::Create("a");
    a->SetLocalPosition({10, 0, 0});
    a->SetLocalEulerAngles({0, 90, 0});
    Node* b = Node::Create("b");
    b->SetLocalPosition({1, 2, 3});
    // With true the world pose is kept and the local one recomputed. The offset from a is (-9, 2,
    // 3); undoing the 90 degree heading makes the local position (-3, 2, -9).
    b->SetParent(a, true);
    EXPECT_NEAR(b->position().x, 1, 1e-4);
    EXPECT_NEAR(b->position().y, 2, 1e-4);
    EXPECT_NEAR(b->position().z, 3, 1e-4);
    Node* c = a->CreateChild("c");
    // The new child came in behind b; moving it to the front must not disturb the lookup by name.
    c->SetAsFirstSibling();
    EXPECT_EQ(a->child(0), c);
    EXPECT_EQ(a->Find("b"), b);
    EXPECT_EQ(World::Get().FindNode("a/c"), c);
    // Heading 90 turns forward (+z) to +x.
    EXPECT_NEAR(a->forward().x, 1, 1e-5);
}

TEST_F(NodeLifecycleTest, LayoutVersionStaysWhileOnlyTheRootMoves) {
    Node* root = Node::Create("root");
    Node* arm = root->CreateChild("arm");
    Node* other = Node::Create("other");
    // Reads both counters together, so one comparison covers the root and the node below it.
    auto layouts = [&] { return std::vector<uint32_t>{root->layoutVersion(), arm->layoutVersion()}; };
    const auto start = layouts();
    const uint32_t armPose = arm->transformVersion();
    // A root's position is not part of the layout, whether set in world or local terms. The arm's
    // world pose does move, so its transform version changes while both layout versions stay.
    root->SetPosition({1, 2, 3});
    root->SetLocalPosition({4, 5, 6});
    EXPECT_EQ(layouts(), start);
    EXPECT_NE(arm->transformVersion(), armPose);
    // Everything else changes the layout of the node and what hangs below it.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes are applied one after another to the same nodes, so each starts from the state
    // the previous one left.
    const Change changes[] = {
        {"root turned",
         [&] {
             root->SetEulerAngles({0, 30, 0});
         }},
        {"root scaled",
         [&] {
             root->SetLocalScale({2, 2, 2});
         }},
        {"arm moved on the root",
         [&] {
             arm->SetLocalPosition({1, 0, 0});
         }},
        {"arm placed in the world",
         [&] {
             arm->SetPosition({0, 0, 9});
         }},
        {"arm given another root", [&] { arm->SetParent(other); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each change, so an earlier change cannot make a later one pass.
        const uint32_t before = arm->layoutVersion();
        c.apply();
        EXPECT_NE(arm->layoutVersion(), before);
    }
}

TEST_F(NodeLifecycleTest, WatchedNodesReportPoseAndLayerChangesToEveryHook) {
    // What each hook saw: the node's name and the layer it had by then.
    static std::vector<std::string> first, second;
    first.clear();
    second.clear();
    const int a =
        Node::AddChangeHook([](Node& n) { first.push_back(n.name() + ":" + std::to_string(n.layer())); });
    const int b =
        Node::AddChangeHook([](Node& n) { second.push_back(n.name() + ":" + std::to_string(n.layer())); });
    Node* root = Node::Create("root");
    Node* arm = root->CreateChild("arm");
    Node* other = Node::Create("other");
    // Only the arm is watched: changes to the root or the other node are reported only where they
    // reach the arm.
    arm->Watch();
    root->SetPosition({1, 0, 0});  // the arm moves with it
    root->SetLayer(3);             // only the root's layer
    arm->SetLayer(4);
    arm->SetLayer(4);  // no change, no report
    other->SetPosition({2, 0, 0});
    // A new parent counts as a change. The layer is still 4, which gives the second "arm:4" in the
    // list.
    arm->SetParent(other);
    root->SetLayerRecursively(5);  // the arm is no longer below it
    other->SetLayerRecursively(6);
    // In order: the root's move, the arm's own layer change, the new parent, and the recursive
    // layer change from that parent.
    const std::vector<std::string> reports{"arm:0", "arm:4", "arm:4", "arm:6"};
    EXPECT_EQ(first, reports);
    EXPECT_EQ(second, reports);

    Node::RemoveChangeHook(a);
    // Only the second hook is left to report this move. The next one comes after Unwatch and
    // reaches nobody, so second grows by exactly one.
    arm->SetLocalPosition({0, 1, 0});
    arm->Unwatch();
    arm->SetLocalPosition({0, 2, 0});
    // Hooks are registered on the class, not on a node, so both are removed by the id they were
    // given.
    Node::RemoveChangeHook(b);
    EXPECT_EQ(first, reports);
    EXPECT_EQ(second.back(), "arm:6");
    EXPECT_EQ(second.size(), reports.size() + 1);
}

TEST_F(NodeLifecycleTest, EulerAnglesRoundTrip) {
    struct Case {
        Vec3 in;
    };
    for (Vec3 in : {Vec3(0, 90, 0), Vec3(30, 45, 10), Vec3(0, 270, 0), Vec3(10, 200, 350)}) {
        Vec3 out = QuatToEuler(EulerToQuat(in));
        // Different angle triples can describe the same rotation, so the test compares the
        // quaternions and not the angles.
        Quat a = EulerToQuat(in), b = EulerToQuat(out);
        EXPECT_LT(Angle(a, b), 0.01f) << in.x << "," << in.y << "," << in.z;
    }
    // Negative angles come back in the range from 0 up to 360: -90 turns into 270.
    EXPECT_NEAR(QuatToEuler(EulerToQuat({0, -90, 0})).y, 270, 1e-3);
}

TEST_F(NodeLifecycleTest, DontDestroyOnLoadSurvivesSceneReplacement) {
    Node* keep = Node::Create("keep");
    DontDestroyOnLoad(keep);
    Node* gone = Node::Create("gone");
    Ref<Node> keepRef(keep), goneRef(gone);
    // Takes the nodes of the active scene with it; the node marked to be kept is not among them.
    World::Get().ReplaceActiveScene("next", 1);
    EXPECT_TRUE(keepRef);
    EXPECT_FALSE(goneRef);
}

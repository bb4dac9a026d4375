/*
 * Checks the life cycle of the three singleton bases: one that survives scene loads, one that goes
 * with its scene, and a plain object outside any scene. In each, instance() looks without creating
 * and GetOrCreate() makes the object on first use. The two scene kinds also register a component
 * that is added by hand, destroy duplicates and refuse creation once the application quits. Their
 * registrations outlive a single test, so a fresh game or the registry has to clear them.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/Immortal.h"
#include "game/core/SceneSingleton.h"
#include "game/core/Singleton.h"
#include "game/core/SingletonRegistry.h"
#include "tests/support/FreshGame.h"

namespace {
// Counts how often the set-up hook runs; the counter is static because it must outlast the
// instance.
class Keeper : public Immortal<Keeper> {
protected:
    void OnInit() override { ++inits; }

public:
    static inline int inits = 0;
};

class Director : public SceneSingleton<Director> {
protected:
    void Init() override { ++inits; }

public:
    static inline int inits = 0;
};

class Catalogue : public Singleton<Catalogue> {
public:
    int value = 42;
};

class SingletonTest : public ::testing::Test {
protected:
    // The counters are shared by the whole process, so counts from an earlier test would carry
    // over without this reset.
    void SetUp() override { Keeper::inits = Director::inits = 0; }
    FreshGame fresh;
};
}  // namespace

TEST_F(SingletonTest, ImmortalIsCreatedOnceNamedAfterItsTypeAndSurvivesSceneLoads) {
    EXPECT_FALSE(Keeper::CheckInstance());
    Keeper* k = Keeper::GetOrCreate();
    ASSERT_NE(k, nullptr);
    // The node is named with the full type name, including its namespace.
    EXPECT_EQ(k->node().name(), "(anonymous namespace)::Keeper");
    EXPECT_EQ(Keeper::inits, 1);
    EXPECT_EQ(k->InstanceID, k->GetInstanceID());
    EXPECT_EQ(Keeper::GetOrCreate(), k);
    EXPECT_EQ(Keeper::instance(), k);
    engine::World::Get().ReplaceActiveScene("next", 1);
    EXPECT_EQ(Keeper::instance(), k);
}

TEST_F(SingletonTest, InstanceFindsButNeverCreates) {
    // The capture begins before the lookups so that a message from any of them would be seen.
    engine::LogCapture log;
    EXPECT_EQ(Director::instance(), nullptr);
    EXPECT_EQ(Keeper::instance(), nullptr);
    EXPECT_EQ(Catalogue::instance(), nullptr);
    // No root node appeared, so the lookups left nothing behind in the scene.
    EXPECT_EQ(engine::World::Get().ActiveScene().rootCount(), 0);
    EXPECT_TRUE(log.Lines().empty());  // not finding one is an answer, not an error

    engine::Node::Create("placed")->AddComponent<Director>();
    ASSERT_NE(Director::instance(), nullptr);
    EXPECT_EQ(Director::instance()->node().name(), "placed");
    EXPECT_EQ(engine::World::Get().ActiveScene().rootCount(), 1);
}

TEST_F(SingletonTest, SecondComponentOfOneTypeDestroysItsOwnNode) {
    engine::Node* first = engine::Node::Create("first");
    first->AddComponent<Director>();
    engine::Node* second = engine::Node::Create("second");
    // The reference is taken before the component is added, because the duplicate's node is
    // destroyed inside AddComponent and the raw pointer must not be used afterwards.
    engine::Ref<engine::Node> secondRef(second);
    second->AddComponent<Director>();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Director::instance()->node().name(), "first");
    // The duplicate is removed before its set-up hook runs, so the count stays at 1.
    EXPECT_EQ(Director::inits, 1);

    engine::Node* a = engine::Node::Create("a");
    a->AddComponent<Keeper>();
    engine::Ref<engine::Node> b(engine::Node::Create("b"));
    b->AddComponent<Keeper>();
    EXPECT_FALSE(b);
    EXPECT_EQ(Keeper::instance()->node().name(), "a");
}

TEST_F(SingletonTest, SceneSingletonIsReplacedWithItsScene) {
    engine::Ref<Director> old(Director::GetOrCreate());
    ASSERT_TRUE(old);
    // Loading another scene destroys the director's node and clears its registration, so the next
    // GetOrCreate builds a second one and the hook count reaches 2.
    engine::World::Get().ReplaceActiveScene("next", 1);
    EXPECT_FALSE(old);
    EXPECT_FALSE(Director::IsInstance());
    EXPECT_EQ(Director::instance(), nullptr);
    Director* fresh = Director::GetOrCreate();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Director::inits, 2);
}

TEST_F(SingletonTest, AnActiveComponentInTheSceneIsAdoptedWithoutSetUp) {
    // Registered through a lookup only: the hook is overridden without chaining.
    class Quiet : public SceneSingleton<Quiet> {
    public:
        // Not calling the base leaves the component unregistered after it is added, so instance()
        // has to search the scene for it.
        void Awake() override {}
    };
    engine::Node::Create("placed")->AddComponent<Quiet>();
    // The inactive copy must be passed over by the search.
    engine::Node::Create("hidden")->AddComponent<Quiet>()->node().SetActive(false);
    EXPECT_FALSE(Quiet::IsInstance());
    Quiet* q = Quiet::instance();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->node().name(), "placed");
    // Adoption skips the usual set-up, so the ID stays at its initial 0, unlike the created
    // Keeper, whose ID matches its component.
    EXPECT_EQ(q->InstanceID, 0);
    EXPECT_TRUE(Quiet::IsInstance());
    EXPECT_EQ(Quiet::GetOrCreate(), q);
    EXPECT_EQ(engine::World::Get().ActiveScene().rootCount(), 2);
}

TEST_F(SingletonTest, CreatingDuringQuitLogsTheInitErrorAndReturnsNone) {
    Keeper* k = Keeper::GetOrCreate();
    Director::GetOrCreate();
    // From here on GetOrCreate may still return an existing object but makes no new one.
    engine::Application::Quit();
    EXPECT_FALSE(Director::IsInstance());  // quitting clears a scene manager's registration
    EXPECT_EQ(Keeper::instance(), k);      // an immortal keeps its own
    // Shutdown tears the scenes down; nothing may be created again.
    engine::World::Get().ReplaceActiveScene("shutdown", -1);
    engine::DestroyImmediate(&k->node());
    // Opened after the teardown, so the lines it holds come from the calls below. Lookups stay
    // silent; each refused creation logs an error with the type's name.
    engine::LogCapture log;
    EXPECT_EQ(Director::instance(), nullptr);
    EXPECT_EQ(Keeper::instance(), nullptr);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Director::GetOrCreate(), nullptr);
    EXPECT_TRUE(log.Contains("SceneSingleton Instance Init ERROR - (anonymous namespace)::Director"));
    EXPECT_EQ(Keeper::GetOrCreate(), nullptr);
    EXPECT_TRUE(log.Contains("Immortal Instance Init ERROR - (anonymous namespace)::Keeper"));
    // The refused calls must not leave a half-built node in the scene.
    EXPECT_EQ(engine::World::Get().ActiveScene().rootCount(), 0);
}

TEST_F(SingletonTest, PlainSingletonIsMadeOnceOnFirstGetOrCreate) {
    EXPECT_EQ(Catalogue::instance(), nullptr);
    Catalogue* c = Catalogue::GetOrCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, Catalogue::GetOrCreate());
    EXPECT_EQ(c, Catalogue::instance());
    EXPECT_EQ(c->value, 42);
}

TEST_F(SingletonTest, AFreshGameForgetsEverySingletonAndMayCreateAgain) {
    // The changed value tells old from new: reading 42 again after the restart proves that a new
    // object was made.
    Catalogue::GetOrCreate()->value = 7;
    Keeper::GetOrCreate();
    Director::GetOrCreate();
    engine::Application::Quit();  // both scene kinds stop creating
    FreshGame::Restart();
    EXPECT_FALSE(Keeper::CheckInstance());
    EXPECT_FALSE(Director::IsInstance());
    EXPECT_EQ(Catalogue::instance(), nullptr);
    ASSERT_NE(Keeper::GetOrCreate(), nullptr);
    ASSERT_NE(Director::GetOrCreate(), nullptr);
    EXPECT_EQ(Catalogue::GetOrCreate()->value, 42);

    // The registry alone does the same for the singletons.
    SingletonRegistry::ResetAll();
    EXPECT_FALSE(Keeper::CheckInstance());
    EXPECT_FALSE(Director::IsInstance());
    EXPECT_EQ(Catalogue::instance(), nullptr);
}

/*
 * Writes JSON templates and scenes into temporary content, loads them through Instantiate and
 * SceneManager, and checks the node trees that result or the errors that are logged. Most of the
 * JSON attaches the component registered here as "TestPickup", whose fields range from plain
 * numbers to references that must be resolved against the tree. The World is global, so the
 * fixture resets it before and after each test. The registry test at the end shares the same
 * registration: it needs Pickup to be registered already and Coin not to be.
 */
#include <gtest/gtest.h>

#include "../../support/TempContent.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
class Pickup : public Component {
public:
    // The gap between 1 and 5 matters: 2 lies inside the range but names no value, so a plain
    // minimum and maximum check would wrongly accept it.
    enum class Kind { Gem = 0, Coin = 1, Key = 5 };
    // Records whether the reference was already bound when Awake ran. Looking at target after
    // Instantiate returns could not tell binding before Awake from binding after it.
    void Awake() override { awokeWithTarget = static_cast<bool>(target); }
    int amount = 0;
    float speed = 0;
    std::string label;
    Color tint;
    Ref<Node> target;
    Ref<Pickup> other;
    TemplateRef spawn;
    Kind kind = Kind::Gem;
    bool awokeWithTarget = false;
};
// Constructed during static initialisation, so the type is known before any test runs. The strings
// are the keys the JSON must use. awokeWithTarget is left out, so a template cannot set it.
const Registration<Pickup> reg("TestPickup", [](auto& f) {
    f.Field("amount", &Pickup::amount)
        .Field("speed", &Pickup::speed)
        .Field("label", &Pickup::label)
        .Field("tint", &Pickup::tint)
        .Field("target", &Pickup::target)
        .Field("other", &Pickup::other)
        .Field("spawn", &Pickup::spawn)
        .Field("kind", &Pickup::kind);
});
// Offered to the registry under a name that is already taken, and must remain unregistered
// afterwards.
class Coin : public Component {};

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override { World::Reset(); }
    // As a member it outlives TearDown, so the files still exist while the World is being reset.
    TempContent content;
};
}  // namespace

// The file lies in a subfolder but is asked for by its bare name. That name also wins over the
// "name" written at the template's root.
TEST_F(TemplateTest, InstantiateBuildsTreeBindsPathsBeforeAwakeAndNamesTheCopy) {
    // "target" and "other" are paths from the template's root to children that appear later in the
    // text, so they can be bound only once those nodes exist. "other" names a node but yields the
    // Pickup on it, because the field is a Ref<Pickup>.
    content.Write("templates/items/Gem.json", R"({
      "name": "SomethingElse", "tag": "Gem", "position": [1, 2, 3], "scale": 0.5,
      "components": [ { "TestPickup": { "amount": 3, "speed": 2.5, "label": "젬", "tint": "#FF000080",
                                        "target": "Body/Glow", "other": "Body", "spawn": "Spark", "kind": 5 } } ],
      "children": [ { "name": "Body", "components": [ { "TestPickup": {} } ],
                      "children": [ { "name": "Glow", "active": false } ] } ]
    })");
    // Needed for Gem to load at all: a TemplateRef naming a template that does not exist is an
    // error.
    content.Write("templates/Spark.json", R"({ "name": "Spark" })");
    Node* gem = Instantiate("Gem");
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->name(), "Gem");
    EXPECT_EQ(gem->tag(), "Gem");
    EXPECT_FLOAT_EQ(gem->localScale().x, 0.5f);
    auto* p = gem->GetComponent<Pickup>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->amount, 3);
    EXPECT_EQ(p->label, "젬");
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_TRUE(p->awokeWithTarget);
    EXPECT_EQ(p->target.get(), gem->Find("Body/Glow"));
    EXPECT_EQ(p->other.get(), gem->Find("Body")->GetComponent<Pickup>());
    // Being inactive did not keep the node from being found by path or bound as a target.
    EXPECT_FALSE(gem->Find("Body/Glow")->activeSelf());
    EXPECT_EQ(p->spawn.name, "Spark");
    EXPECT_EQ(p->kind, Pickup::Kind::Key);
    // Every copy is fresh.
    Node* second = Instantiate("Gem");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, gem);
}

TEST_F(TemplateTest, BadTemplatesFailWithFileAndJsonPath) {
    // text is a whole template file; expected is the part of the log line to look for, made of the
    // file, the path to the offending value with indices counted from 0, and the reason.
    struct Case {
        const char* text;
        const char* expected;
    };
    // In the enum cases, 4294967301 is 2^32 + 5. Cut down to 32 bits it would become 5, a valid
    // Key, so the number has to be checked before it is narrowed.
    const Case cases[] = {
        {"{ not json", "templates/Bad.json: not JSON"},
        // A number beyond a double's range is refused by the JSON reader in its own way.
        {R"({"scale": 1e400})", "templates/Bad.json: not JSON"},
        {R"({"components": [ {"NoSuchThing": {}} ]})",
         "templates/Bad.json: /components/0: unknown component 'NoSuchThing'"},
        {R"({"components": [ {"TestPickup": {"amont": 1}} ]})",
         "templates/Bad.json: /components/0/TestPickup/amont: unknown field of TestPickup"},
        {R"({"components": [ {"TestPickup": {"amount": "many"}} ]})",
         "templates/Bad.json: /components/0/TestPickup/amount: expected a number"},
        {R"({"children": [ {"components": [ {"TestPickup": {"target": "Nope"}} ]} ]})",
         "templates/Bad.json: /children/0/components/0/TestPickup/target: no node 'Nope'"},
        {R"({"components": [ {"TestPickup": {"spawn": "Ghost"}} ]})",
         "templates/Bad.json: /components/0/TestPickup/spawn: no template 'Ghost'"},
        {R"({"colour": "red"})", "templates/Bad.json: /colour: unknown member"},
        // Enum fields take the number of one of the enum's values.
        {R"({"components": [ {"TestPickup": {"kind": 2}} ]})",
         "templates/Bad.json: /components/0/TestPickup/kind: 2 is not a value of Kind (0, 1, 5)"},
        {R"({"components": [ {"TestPickup": {"kind": -1}} ]})",
         "templates/Bad.json: /components/0/TestPickup/kind: -1 is not a value of Kind (0, 1, 5)"},
        {R"({"components": [ {"TestPickup": {"kind": 4294967301}} ]})",
         "templates/Bad.json: /components/0/TestPickup/kind: 4294967301 is not a value of Kind (0, 1, 5)"},
        {R"({"components": [ {"TestPickup": {"kind": "Key"}} ]})",
         "templates/Bad.json: /components/0/TestPickup/kind: expected the enum's number"},
        {R"({"layer": "NoSuchLayer"})", "templates/Bad.json: /layer: unknown layer \"NoSuchLayer\""},
        {R"({"children": [ {"name": 3} ]})", "templates/Bad.json: /children/0/name: expected text"},
        {R"({"children": [ 7 ]})", "templates/Bad.json: /children/0: expected a node object"},
        {R"({"children": [ {"template": "Ghost"} ]})",
         "templates/Bad.json: /children/0/template: no template 'Ghost'"},
        {"[]", "templates/Bad.json: /: expected a node object"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so the loop depends on Instantiate seeing
        // the new text.
        content.Write("templates/Bad.json", c.text);
        // Created anew for each case, so a line logged by an earlier one cannot satisfy this
        // expectation.
        LogCapture log;
        EXPECT_EQ(Instantiate("Bad"), nullptr) << c.text;
        EXPECT_TRUE(log.Contains(c.expected))
            << "wanted: " << c.expected << "\ngot: " << (log.Lines().empty() ? "" : log.Lines()[0]);
    }
    EXPECT_EQ(World::Get().ActiveScene().rootCount(), 0);  // nothing half-built is left behind
    LogCapture log;
    EXPECT_EQ(Instantiate("Missing"), nullptr);
    EXPECT_TRUE(log.Contains("templates/Missing.json: missing"));
}

TEST_F(TemplateTest, TreesDeeperThanAnyDesignerBuildsAreRefusedBeforeTheStackRunsOut) {
    // Builds a chain of the given number of nodes, the root included: nested(3) wraps {} in two
    // "children" arrays. The innermost node is the bare {}.
    auto nested = [](int levels) {
        std::string text;
        for (int i = 1; i < levels; ++i) text += R"({"children": [)";
        text += "{}";
        for (int i = 1; i < levels; ++i) text += "]}";
        return text;
    };
    // Exactly at the limit, so an off-by-one in the depth check would fail here.
    content.Write("templates/Tall.json", nested(64));
    Node* tall = Instantiate("Tall");
    ASSERT_NE(tall, nullptr);
    DestroyImmediate(tall);
    content.Write("templates/Endless.json", nested(20000));
    LogCapture log;
    EXPECT_EQ(Instantiate("Endless"), nullptr);
    // The full path repeats /children/0 for each level descended, so only its beginning and the
    // closing message are compared.
    EXPECT_TRUE(log.Contains("templates/Endless.json: /children/0/children/0/")) << log.Lines().size();
    EXPECT_TRUE(log.Contains(": nodes nest deeper than 64 levels"));
}

TEST_F(TemplateTest, NestedTemplatesAndScenesLoadByIndex) {
    content.Write("templates/Spark.json", R"({ "components": [ {"TestPickup": {"amount": 7}} ] })");
    // The order of this list gives the scene indices: "first" is 0 and "second" is 1.
    content.Write("scenes/scenes.json", R"({"scenes": ["first", "second"]})");
    // A child can be made from another template and still set its own name and position. Here the
    // given name is kept, and amount 7 comes from Spark's component.
    content.Write("scenes/first.json", R"({"name": "first", "roots": [
        { "name": "Holder", "children": [ { "template": "Spark", "name": "SparkA", "position": [0, 1, 0] } ] } ]})");
    content.Write("scenes/second.json", R"({"name": "second", "roots": [ { "name": "Other" } ]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    Node* spark = World::Get().FindNode("Holder/SparkA");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetComponent<Pickup>()->amount, 7);
    EXPECT_EQ(SceneManager::ActiveSceneIndex(), 0);

    // A Ref turns false once its node is destroyed, which shows exactly when the old scene goes
    // away.
    Ref<Node> holder(World::Get().FindNode("Holder"));
    SceneManager::LoadScene(1);
    EXPECT_TRUE(holder);  // loads wait for the end of the frame
    // The requested load is carried out within this step, replacing the first scene's nodes with
    // the second's.
    World::Get().Step(1.0f / 60);
    EXPECT_FALSE(holder);
    EXPECT_NE(World::Get().FindNode("Other"), nullptr);
}

TEST_F(TemplateTest, BrokenSceneKeepsTheCurrentOne) {
    // Index 0 loads; the others fail through an unknown component, an absent file and a number too
    // large for a double. Index 7 lies past the end of the list.
    content.Write("scenes/scenes.json", R"({"scenes": ["good", "bad", "missing", "huge"]})");
    content.Write("scenes/good.json", R"({"roots": [ { "name": "Keep" } ]})");
    content.Write("scenes/bad.json", R"({"roots": [ { "components": [ {"Nope": {}} ] } ]})");
    content.Write("scenes/huge.json", R"({"roots": [ { "scale": -1e400 } ]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    LogCapture log;
    EXPECT_FALSE(SceneManager::LoadSceneNow(1));
    EXPECT_TRUE(log.Contains("scenes/bad.json: /roots/0/components/0: unknown component 'Nope'"));
    EXPECT_FALSE(SceneManager::LoadSceneNow(2));
    EXPECT_TRUE(log.Contains("scenes/missing.json: missing"));
    EXPECT_FALSE(SceneManager::LoadSceneNow(3));
    EXPECT_TRUE(log.Contains("scenes/huge.json: not JSON"));
    EXPECT_FALSE(SceneManager::LoadSceneNow(7));
    // After four failed loads the first scene's node is still there, so a failure must not cost
    // the player the running scene.
    EXPECT_NE(World::Get().FindNode("Keep"), nullptr);
}

TEST(ComponentRegistryTest, ANameOrAClassRegisteredTwiceIsRefused) {
    try {
        // Add reports a clash by throwing std::logic_error. Without the ADD_FAILURE after it, a
        // call that did not throw would pass unnoticed.
        ComponentRegistry::Add<Coin>("TestPickup");
        ADD_FAILURE() << "a second TestPickup was accepted";
    } catch (const std::logic_error& e) {
        // The class that holds the name comes first and the newcomer second.
        EXPECT_STREQ(e.what(),
                     "component type name 'TestPickup' is registered twice ((anonymous namespace)::Pickup, "
                     "(anonymous namespace)::Coin)");
    }
    try {
        ComponentRegistry::Add<Pickup>("TestPickupAgain");
        ADD_FAILURE() << "Pickup was accepted under a second name";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "component class (anonymous namespace)::Pickup is registered twice ('TestPickup', "
                     "'TestPickupAgain')");
    }
    // The first registration stands; the refused ones left nothing behind.
    EXPECT_EQ(ComponentRegistry::Find("TestPickup")->type, &ComponentType::Of<Pickup>());
    // Lookups work in both directions, name to type and type to name, so a refused Add must leave
    // both untouched. Each answers null for something unregistered.
    EXPECT_EQ(ComponentRegistry::Find("TestPickupAgain"), nullptr);
    EXPECT_EQ(*ComponentRegistry::NameOf(typeid(Pickup)), "TestPickup");
    EXPECT_EQ(ComponentRegistry::NameOf(typeid(Coin)), nullptr);
}

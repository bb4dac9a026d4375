/*
 * Checks the two pools and the dictionary that game code keeps its reusable objects in. The scene
 * pool keeps idle nodes by name and hands them out oldest first, while the plain object pool works
 * as a stack and refills itself in batches.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "game/core/ObjectPool.h"
#include "game/core/ObjectPoolDictionary.h"
#include "game/core/SceneObjectPool.h"
#include "tests/support/FreshGame.h"
#include "tests/support/TempContent.h"

namespace {
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.Write("templates/Knife.json", R"({"name": "Knife", "children": [{"name": "Blade"}]})");
    }
    FreshGame fresh;
    TempContent content;
};
}  // namespace

TEST_F(PoolTest, ReturnedObjectsComeBackOldestFirstAndNewCopiesAreNamedLikeTheTemplate) {
    auto* pool = SceneObjectPool::GetOrCreate();
    engine::Node* a = pool->GetItem("Knife");
    engine::Node* b = pool->GetItem("Knife");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->name(), "Knife");
    EXPECT_TRUE(a->activeSelf());
    // The order of these two returns decides what the next GetItem calls give back.
    pool->ReturnItem(a);
    pool->ReturnItem(b);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), &pool->node());
    EXPECT_EQ(pool->GetItem("Knife"), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->parent(), &pool->node());  // the caller places it
    EXPECT_EQ(pool->GetItem("Knife"), b);
    // The list exists but is empty now: a fresh copy.
    engine::Node* c = pool->GetItem("Knife");
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(c->name(), "Knife");
}

TEST_F(PoolTest, ReturningAnObjectWithANewNameCreatesItsList) {
    auto* pool = SceneObjectPool::GetOrCreate();
    engine::Node* odd = engine::Node::Create("Odd");
    pool->ReturnItem(odd);
    // No template called Odd is written here; the returned node alone creates the list and is then
    // handed out.
    EXPECT_EQ(pool->IdleCount("Odd"), 1u);
    EXPECT_EQ(pool->GetItem("Odd"), odd);
}

TEST_F(PoolTest, IdleObjectsDestroyedElsewhereAreSkipped) {
    auto* pool = SceneObjectPool::GetOrCreate();
    engine::Node* a = pool->GetItem("Knife");
    pool->ReturnItem(a);
    // The idle list still has an entry for the destroyed node, so GetItem has to pass over it and
    // make a new copy.
    engine::DestroyImmediate(a);
    engine::Node* fresh = pool->GetItem("Knife");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAlive());
}

TEST(ObjectPoolTest, PopRefillsInBatches) {
    int made = 0;
    // The constructor already makes the first batch 1, 2, 3, and the last one made is on top.
    ObjectPool<int> pool(3, [&] { return ++made; });
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pool.pop(), 3);
    pool.pop();
    pool.pop();
    EXPECT_EQ(pool.idle(), 0u);
    EXPECT_EQ(pool.pop(), 6);  // a new batch of three, top first
    EXPECT_EQ(made, 6);
    pool.push(99);
    pool.push(99);  // no duplicate check
    // Two left from the second batch plus the same value pushed twice.
    EXPECT_EQ(pool.idle(), 4u);
}

TEST(ObjectPoolDictionaryTest, AddReplacesFindMissesAndRefineNullDropsEmptyEntries) {
    ObjectPoolDictionary<int, std::shared_ptr<int>> d;
    auto one = std::make_shared<int>(1);
    d.Add(1, one);
    d.Add(2, nullptr);
    d.Add(3, std::make_shared<int>(3));
    d.Add(1, one);
    // Adding key 1 again replaces its entry, and the null under key 2 still counts until
    // RefineNull drops it.
    EXPECT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Find(7), nullptr);
    // Removing a key that is not there changes nothing.
    d.Remove(7);
    EXPECT_TRUE(d.ContainsObject(one));
    d.RefineNull();
    EXPECT_EQ(d.Count(), 2);
    EXPECT_FALSE(d.Contains(2));
    EXPECT_EQ(*d.Values()[0], 1);
}

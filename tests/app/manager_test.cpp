/*
 * Checks the single-instance base class, the object pool and the recursive layer setter. Whatever
 * creates nodes needs a live TestPlayer first, as nodes belong to its world.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/game_obj_creater.h"
#include "app/manager.h"
#include "app/object_pool.h"
#include "support/test_player.h"

namespace {
// Counts InitImmediately calls, to show that two racing first accesses initialise the instance
// once.
struct Registry : Manager<Registry> {
  const char* TypeName() const override { return "Registry"; }
  void InitImmediately() override { ++inits; }
  int inits = 0;
};
// A type of its own, so the instance made for Registry cannot be the one found here.
struct Adopted : Manager<Adopted> {
  const char* TypeName() const override { return "Adopted"; }
};
struct Pooled {
  int value = 0;
};
}  // namespace

TEST(Manager, FirstAccessFromTwoThreadsMakesOneHiddenSurvivingInstance) {
  testing_support::TestPlayer p;
  Registry* a = nullptr;
  Registry* b = nullptr;
  std::thread t1([&] { a = Registry::Instance(); });
  std::thread t2([&] { b = Registry::Instance(); });
  // Both joins must come before a and b are read; they make the threads' writes visible here.
  t1.join();
  t2.join();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(a->node()->name(), "Registry (Singleton)");
  EXPECT_TRUE(a->node()->hidden());
  EXPECT_TRUE(a->node()->survivesSceneLoad());
}

TEST(Manager, AdoptsAnInstanceAlreadyInTheScene) {
  testing_support::TestPlayer p;
  auto* existing = engine::Node::Create("mine")->AddComponent<Adopted>();
  EXPECT_EQ(Adopted::Instance(), existing);
  // Still one root, so no second node was made beside the existing one.
  EXPECT_EQ(p->world().rootCount(), 1u);
}

TEST(ObjectPool, TakesStoresAndCounts) {
  ObjectPool<Pooled> pool;
  EXPECT_EQ(pool.Count(), 0u);
  auto fresh = pool.GetObject();
  ASSERT_TRUE(fresh);
  // An object made for an empty pool is not counted until it is stored.
  EXPECT_EQ(pool.Count(), 0u);
  fresh->value = 7;
  Pooled* raw = fresh.get();
  pool.Store(std::move(fresh));
  // Null is ignored, so the count below is 1 after two Store calls.
  pool.Store(nullptr);
  EXPECT_EQ(pool.Count(), 1u);
  EXPECT_EQ(pool.GetIter(), std::vector<Pooled*>{raw});
  EXPECT_EQ(pool.GetObject().get(), raw);
  pool.Init(3);
  EXPECT_EQ(pool.Count(), 3u);
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0u);
}

TEST(GameObjCreater, SetLayerRecursiveReachesEveryDescendant) {
  testing_support::TestPlayer p;
  engine::Node* root = engine::Node::Create("root");
  engine::Node* a = engine::Node::Create("a", root);
  engine::Node* b = engine::Node::Create("b", a);
  GameObjCreater::SetLayerRecursive(root, "UI");
  for (engine::Node* n : {root, a, b}) EXPECT_EQ(n->layer(), 5) << n->name();
  // An unknown name gives -1, which is still written to every node over the earlier 5.
  GameObjCreater::SetLayerRecursive(root, "NoSuchLayer");
  for (engine::Node* n : {root, a, b}) EXPECT_EQ(n->layer(), -1) << n->name();
}

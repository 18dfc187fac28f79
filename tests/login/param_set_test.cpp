/*
 * Checks a component that stores parameters as two parallel lists, where a key's value is the
 * entry at the same index. The cases cover lookup, adding and replacing, lists of unequal length,
 * and filling the lists from a node template.
 */
#include "net/login/param_set.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "support/test_player.h"

namespace {

class ParamSetTest : public ::testing::Test {
 protected:
  testing_support::TestPlayer player;
  // Declared after the player, so the engine is up when this initializer creates the node.
  ParamSet* set = engine::Node::Create("Params")->AddComponent<ParamSet>();
};

TEST_F(ParamSetTest, GetAndContainKeyFollowTheParallelLists) {
  set->Keys = {"server", "empty", "orphan"};
  set->Values = {"s1", ""};  // "orphan" has no value at its index
  EXPECT_EQ(set->Get("server"), "s1");
  EXPECT_TRUE(set->ContainKey("server"));
  // Get returns "" for both an empty value and a missing one; only ContainKey tells them apart.
  EXPECT_TRUE(set->ContainKey("empty"));
  EXPECT_EQ(set->Get("orphan"), "");
  EXPECT_FALSE(set->ContainKey("orphan"));
  EXPECT_EQ(set->Get("missing"), "");
  EXPECT_FALSE(set->ContainKey("missing"));
  EXPECT_FALSE(set->ContainKey("SERVER")) << "keys are compared exactly";
}

TEST_F(ParamSetTest, AddReplacesAnExistingKeyWithoutGrowing) {
  set->Add("a", "1");
  set->Add("b", "2");
  set->Add("a", "3");
  EXPECT_EQ(set->Keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(set->Values, (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(set->Get("a"), "3");
}

TEST_F(ParamSetTest, AddKeepsValuesAtTheirKeysWhenTheListsAreUneven) {
  set->Keys = {"a", "b"};
  set->Values = {"1"};
  // Values must first be padded at index 1, so that "3" lands at index 2; a plain append would
  // give it to "b".
  set->Add("c", "3");
  EXPECT_EQ(set->Get("c"), "3");
  EXPECT_EQ(set->Get("b"), "");
  set->Add("b", "2");
  EXPECT_EQ(set->Get("b"), "2");
  EXPECT_EQ(set->Keys.size(), 3u);
  EXPECT_EQ(set->Values.size(), 3u);
}

TEST_F(ParamSetTest, LoadsItsListsFromANodeTemplate) {
  // Registered before parsing, so the template's "ParamSet" type name can be resolved.
  ParamSet::RegisterTemplateType();
  auto t = engine::NodeTemplate::Parse(
      R"({"root": {"name": "Login", "components": [
           {"type": "ParamSet", "fields": {"Keys": ["area", "notice"], "Values": ["east", "欢迎"]}}]}})",
      "login");
  ASSERT_TRUE(t);
  engine::Node* root = engine::Instantiate(*t);
  ASSERT_TRUE(root);
  auto* loaded = root->GetComponent<ParamSet>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Get("notice"), "欢迎");
  EXPECT_EQ(loaded->Get("area"), "east");
}

}  // namespace

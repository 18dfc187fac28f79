/*
 * Exercises the node tree and the life of its components through a test player that is stepped by
 * hand. A Recorder component writes each notice it gets into a vector owned by the test, so the
 * order can be compared exactly. Some effects are immediate, such as Awake on an active node,
 * while others wait for a Step, such as Start and the end of a destroyed node. The player must
 * exist before any node is created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "support/test_player.h"

using engine::Node;
using testing_support::TestPlayer;

namespace {

// Records every notice it receives, in order.
struct Recorder : engine::Behaviour {
  explicit Recorder(std::vector<std::string>* log) : log(log) {}
  const char* TypeName() const override { return "Recorder"; }
  void Awake() override { log->push_back("Awake"); }
  void OnEnable() override { log->push_back("OnEnable"); }
  void Start() override { log->push_back("Start"); }
  void Update() override { log->push_back("Update"); }
  void LateUpdate() override { log->push_back("LateUpdate"); }
  void OnDisable() override { log->push_back("OnDisable"); }
  void OnDestroy() override { log->push_back("OnDestroy"); }
  std::vector<std::string>* log;
};

}  // namespace

TEST(Node, NoticesArriveInEngineOrder) {
  std::vector<std::string> log;  // outlives the player, which notifies on teardown
  TestPlayer p;
  Node* n = Node::Create("n");
  n->AddComponent<Recorder>(&log);
  // Both notices arrive inside AddComponent, before any frame has run; Start waits for the first
  // Step.
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
  p->Step();
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable", "Start", "Update", "LateUpdate"}));
  log.clear();
  n->SetActive(false);
  p->Step();
  n->Destroy();
  p->Step();
  // The Step after deactivation adds no Update or LateUpdate. OnDisable was already sent by
  // SetActive, so destroying the node adds OnDestroy without a second OnDisable.
  EXPECT_EQ(log, (std::vector<std::string>{"OnDisable", "OnDestroy"}));
}

TEST(Node, AwakeWaitsForAnInactiveNodeToBecomeActive) {
  std::vector<std::string> log;  // outlives the player, which notifies on teardown
  TestPlayer p;
  Node* parent = Node::Create("parent");
  parent->SetActive(false);
  Node* child = Node::Create("child", parent);
  // The child itself was never deactivated; its inactive parent is enough to hold back Awake, even
  // across a Step.
  child->AddComponent<Recorder>(&log);
  p->Step();
  EXPECT_TRUE(log.empty());
  parent->SetActive(true);
  // No Step is needed: activating the parent notifies the child's component before SetActive
  // returns.
  EXPECT_EQ(log, (std::vector<std::string>{"Awake", "OnEnable"}));
}

TEST(Node, HandlesReadNullOnceTheObjectIsDestroyedAtTheEndOfTheFrame) {
  std::vector<std::string> log;  // outlives the player, which notifies on teardown
  TestPlayer p;
  Node* n = Node::Create("n");
  auto* r = n->AddComponent<Recorder>(&log);
  engine::Handle<Node> hn(n);
  engine::Handle<Recorder> hr(r);
  // A handle to a derived type converts to one of its base and must go null together with it.
  engine::Handle<engine::Behaviour> hb = hr;
  n->Destroy();
  EXPECT_TRUE(hn) << "destruction is deferred to the end of the frame";
  p->Step();
  EXPECT_FALSE(hn);
  EXPECT_FALSE(hr);
  EXPECT_FALSE(hb);
  // A new object that reuses the slot is not reachable through the old handle.
  Node* m = Node::Create("m");
  EXPECT_FALSE(hn);
  EXPECT_EQ(engine::Handle<Node>(m).Get(), m);
}

TEST(Node, SceneLoadKeepsOnlyNodesThatAskedToSurvive) {
  TestPlayer p;
  Node* keep = Node::Create("keep");
  Node* keptChild = Node::Create("child", keep);
  // Called on the child, yet it is the parent's handle that is checked after the load: the request
  // covers the whole tree the child belongs to.
  keptChild->DontDestroyOnLoad();  // marks the root
  Node* drop = Node::Create("drop");
  engine::Handle<Node> hk(keep), hd(drop);
  p->world().LoadScene();
  p->Step();
  EXPECT_TRUE(hk);
  EXPECT_FALSE(hd);
}

TEST(Node, WorldTransformFollowsTheParentChain) {
  TestPlayer p;
  Node* parent = Node::Create("parent");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  parent->SetLocalRotation(engine::Quat::Euler(0, 90, 0));
  Node* child = Node::Create("child", parent);
  child->SetLocalPosition({0, 0, 1});
  // The parent's scale, rotation and position apply in that order: (0, 0, 1) doubles to (0, 0, 2),
  // a quarter turn about y makes it (2, 0, 0), and adding 10 gives x = 12. The inverse below leads
  // back to z = 1.
  engine::Vec3 w = child->position();
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.y, 0, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  engine::Vec3 back = parent->InverseTransformPoint(w);
  EXPECT_NEAR(back.z, 1, 1e-4);
  // Re-parenting with world position kept leaves the world position as it was.
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->position().x, 12, 1e-4);
  EXPECT_EQ(child->parent(), nullptr);
}

TEST(Node, ANodeCannotBecomeItsOwnDescendant) {
  TestPlayer p;
  Node* a = Node::Create("a");
  Node* b = Node::Create("b", a);
  // The request would close a loop, so it is refused and both parent links stay as they were.
  a->SetParent(b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(b->parent(), a);
}

TEST(Node, FindChildFollowsPaths) {
  TestPlayer p;
  Node* root = Node::Create("root");
  Node* a = Node::Create("a", root);
  Node* b = Node::Create("b", a);
  EXPECT_EQ(root->FindChild("a/b"), b);
  EXPECT_EQ(root->FindChild("a/x"), nullptr);
  // Find searches the whole world by name, so it reaches a node two levels down without a path.
  EXPECT_EQ(Node::Find("b"), b);
}

TEST(Node, AFailingNoticeIsLoggedAndTheFrameGoesOn) {
  // The exception must be caught around the notice itself; if it escaped, it would leave Step and
  // end the test before the check. The Recorder on another node shows that updates still reach the
  // rest of the world in that frame.
  struct Throws : engine::Behaviour {
    const char* TypeName() const override { return "Throws"; }
    void Update() override { throw std::runtime_error("boom"); }
  };
  std::vector<std::string> log;  // outlives the player, which notifies on teardown
  TestPlayer p;
  Node::Create("a")->AddComponent<Throws>();
  Node::Create("b")->AddComponent<Recorder>(&log);
  p->Step();
  EXPECT_NE(std::find(log.begin(), log.end(), "Update"), log.end());
}

/*
 * Checks when IsNull begins to report an engine object as gone. Destruction is deferred: a handle
 * stays non-null after Destroy and turns null once the destroyed objects are flushed, either
 * directly through the world or by stepping the player one frame.
 */
#include "util/engine_obj_extention.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/player.h"

namespace {

// The smallest component that can be attached: it has a type name and no behaviour of its own.
struct Probe : engine::Behaviour {
  const char* TypeName() const override { return "Probe"; }
};

TEST(EngineObjExtention, NullAndDestroyed) {
  engine::Player player({});
  engine::Node* node = engine::Node::Create("probe");
  Probe* probe = node->AddComponent<Probe>();
  engine::Handle<engine::Node> nodeHandle(node);
  engine::Handle<Probe> probeHandle(probe);

  EXPECT_TRUE(EngineObjExtention::IsNull(nullptr));
  EXPECT_TRUE(EngineObjExtention::IsNull(engine::Handle<engine::Node>()));
  EXPECT_FALSE(EngineObjExtention::IsNull(node));
  EXPECT_FALSE(EngineObjExtention::IsNull(nodeHandle));
  EXPECT_FALSE(EngineObjExtention::IsNull(probeHandle));

  engine::Destroy(node);
  // Still present until the end of the frame.
  EXPECT_FALSE(EngineObjExtention::IsNull(nodeHandle));
  EXPECT_FALSE(EngineObjExtention::IsNull(probeHandle));
  // Destroying the node also takes its component, so both handles turn null in this one flush.
  player.world().FlushDestroyed();
  EXPECT_TRUE(EngineObjExtention::IsNull(nodeHandle));
  EXPECT_TRUE(EngineObjExtention::IsNull(probeHandle));

  // A new object in the freed slot does not revive the old handle.
  engine::Node* other = engine::Node::Create("other");
  EXPECT_TRUE(EngineObjExtention::IsNull(nodeHandle));
  EXPECT_FALSE(EngineObjExtention::IsNull(engine::Handle<engine::Node>(other)));
}

TEST(EngineObjExtention, DestroyedAtTheEndOfAFrame) {
  engine::Player player({});
  engine::Node* node = engine::Node::Create("probe");
  engine::Handle<Probe> probe(node->AddComponent<Probe>());
  probe->Destroy();
  EXPECT_FALSE(EngineObjExtention::IsNull(probe));
  player.Step(1);
  EXPECT_TRUE(EngineObjExtention::IsNull(probe));
  // Destroying a component leaves the node that carried it alive.
  EXPECT_FALSE(EngineObjExtention::IsNull(engine::Handle<engine::Node>(node)));
}

}  // namespace

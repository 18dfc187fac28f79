// Outline drawings: the rectangle's corners, the markers' colours and where they are drawn.
#include <gtest/gtest.h>

#include "diagnostics/gizmo_components.h"
#include "diagnostics/gizmos_utils.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/test_player.h"

using engine::Vec3;

namespace {

TEST(GizmosUtils, RectangleLiesOnTheGroundPlaneAtItsHeight) {
  diagnostics::Gizmos g;
  g.color = {0, 1, 0, 1};
  // The arguments are centre x 10, centre z 4, width 2, depth 6 and height 3. Half sizes go to
  // each side of the centre, so x runs from 10 - 1 = 9 to 11, z from 4 - 3 = 1 to 7, and y is 3 at
  // every corner.
  GizmosUtils::DrawRect(g, 10, 4, 2, 6, 3);
  ASSERT_EQ(g.lines().size(), 4u);
  const Vec3 corners[] = {{9, 3, 1}, {11, 3, 1}, {11, 3, 7}, {9, 3, 7}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(g.lines()[i].from, corners[i]);
    EXPECT_EQ(g.lines()[i].to, corners[(i + 1) % 4]) << "a closed outline";
    EXPECT_EQ(g.lines()[i].color, (engine::ColorF{0, 1, 0, 1}));
  }
}

TEST(GizmoComponents, DrawWhereTheirNodesAreAndOnlyWhileEnabled) {
  testing_support::TestPlayer player(engine::RuntimePlatform::Editor);
  engine::Node* a = engine::Node::Create("Area");
  a->SetPosition({1, 2, 3});
  auto* rect = a->AddComponent<RectGizoms>();
  rect->Width = 4;
  rect->Height = 2;
  auto* sphere = engine::Node::Create("Ball")->AddComponent<SphereGizmos>();
  sphere->node()->SetPosition({5, 0, 0});
  sphere->Radius = 0.5f;
  diagnostics::Gizmos g;
  diagnostics::CollectGizmos(g);
  ASSERT_EQ(g.lines().size(), 4u);
  // The node's position is the centre: x is 1 - 4 / 2 = -1, z is 3 - 2 / 2 = 2, and y stays at the
  // node's 2.
  EXPECT_EQ(g.lines()[0].from, (Vec3{-1, 2, 2}));
  EXPECT_EQ(g.lines()[0].color, (engine::ColorF{0, 0, 0, 1})) << "black by default";
  EXPECT_EQ(a->localScale(), (Vec3{4, 2, 0})) << "the marker's size shows in its scale";
  ASSERT_EQ(g.spheres().size(), 1u);
  EXPECT_EQ(g.spheres()[0].center, (Vec3{5, 0, 0}));
  EXPECT_EQ(g.spheres()[0].radius, 0.5f);
  // Covers both ways to hide a marker: disabling the component and deactivating its node.
  rect->SetEnabled(false);
  sphere->node()->SetActive(false);
  // The same Gizmos object is passed again, so the collection must also drop the four lines and
  // the sphere left from the first call.
  diagnostics::CollectGizmos(g);
  EXPECT_TRUE(g.lines().empty());
  EXPECT_TRUE(g.spheres().empty());
  EXPECT_NE(player->world().FindObjectOfType<diagnostics::GizmoView>(true), nullptr) << "the editor draws them";
}

TEST(GizmoComponents, OutsideTheEditorNothingDrawsThem) {
  testing_support::TestPlayer player(engine::RuntimePlatform::Android);
  // A marker does exist here, so the missing view is due to the platform and not to an empty
  // scene.
  engine::Node::Create("Area")->AddComponent<RectGizoms>();
  EXPECT_EQ(player->world().FindObjectOfType<diagnostics::GizmoView>(true), nullptr);
}

}  // namespace

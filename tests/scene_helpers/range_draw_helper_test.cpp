// Ground shapes: the points each shape is built from, the fan the mesh is
// made of, and what it looks like from a game camera.
#include "scene/range_draw_helper.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "render/render_fixture.h"

using engine::Node;
using engine::Vec3;

namespace {

// Compares each component with an absolute tolerance of 0.001, because points turned through a
// rotation carry rounding error and would fail an exact comparison.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3) << what;
}

class RangeDrawHelperTest : public rendertest::RenderTest {
 protected:
  RangeDrawHelperTest() : RenderTest(320, 180) {
    t = Node::Create("Caster");
    ground = Node::Create("Range");
  }
  // The node whose rotation orients the shapes; the mesh itself goes onto the other node, so the
  // two can be placed independently.
  Node* t;
  Node* ground;
};

TEST_F(RangeDrawHelperTest, ShapePointsFollowTheTransformsAxes) {
  struct Case {
    const char* what;
    float yaw;  // of t, degrees
    // Paired by position with the indices in the next field: points[i] is expected at index at[i],
    // so both lists need the same length.
    std::vector<Vec3> points;
    std::vector<size_t> at;  // which points to check
  };
  // The ends of a 90 degree arc lie 45 degrees either side of forward, so at radius 2 both offsets
  // are 2 * sin(45) = 1.41421.
  const float r = 1.41421f;
  // Index 0 is the centre, so the arc runs from 1 to 101 in 100 steps of 0.9 degrees. Index 51 is
  // 50 steps in, which is 45 degrees and therefore straight ahead. The arc runs from left to right
  // as seen from the node.
  const Case sectors[] = {
      {"90 degrees, facing +z", 0, {{-r, 0, r}, {0, 0, 2}, {r, 0, r}}, {1, 51, 101}},
      {"90 degrees, facing +x", 90, {{r, 0, r}, {2, 0, 0}, {r, 0, -r}}, {1, 51, 101}},
  };
  for (const Case& c : sectors) {
    t->SetRotation(engine::Quat::Euler(0, c.yaw, 0));
    auto points = RangeDrawHelper::SectorPoints(*t, {0, 0, 0}, 90, 2);
    ASSERT_EQ(points.size(), 102u) << c.what;
    ExpectNear(points[0], {0, 0, 0}, std::string(c.what) + ": centre first");
    for (size_t i = 0; i < c.at.size(); ++i) ExpectNear(points[c.at[i]], c.points[i], c.what);
  }
  // The last sector case leaves the node turned by 90 degrees; the corners and circle points below
  // assume it faces +z.
  t->SetRotation(engine::Quat::Identity());
  auto rect = RangeDrawHelper::RectanglePoints(*t, {0, 0, 0}, 3, 2);
  // Length 3 runs forward from the given point and width 2 is split into 1 on each side, so the
  // point is the middle of the near edge, not the centre of the rectangle.
  const Vec3 corners[] = {{-1, 0, 0}, {-1, 0, 3}, {1, 0, 3}, {1, 0, 0}};
  ASSERT_EQ(rect.size(), 4u);
  for (size_t i = 0; i < 4; ++i) ExpectNear(rect[i], corners[i], "rectangle corner " + std::to_string(i));
  auto circle = RangeDrawHelper::CirclePoints(*t, {1, 0, 1}, 2);
  // 100 steps of 3.6 degrees plus a closing point. Index 25 is then 90 degrees round: x = 1 + 2 =
  // 3, while z stays at 1.
  ASSERT_EQ(circle.size(), 101u);
  ExpectNear(circle.front(), {1, 0, 3}, "circle starts ahead");
  ExpectNear(circle.back(), circle.front(), "first and last coincide");
  ExpectNear(circle[25], {3, 0, 1}, "a quarter turn is to the right");
}

TEST_F(RangeDrawHelperTest, MeshIsAFanOnTheObjectsOneRenderer) {
  RangeDrawHelper::DrawSectorSolid(*t, {0, 0, 0}, 60, 3, *ground);
  auto* renderer = ground->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->material, nullptr) << "a new renderer gets a fill to draw with";
  EXPECT_EQ(renderer->mesh->vertices.size(), 102u);
  // A fan over n points has n - 2 triangles, so 102 points give 100 triangles and 300 indices.
  EXPECT_EQ(renderer->mesh->triangles.size(), 3u * 102 - 6);
  EXPECT_EQ((std::vector<int32_t>(renderer->mesh->triangles.begin(), renderer->mesh->triangles.begin() + 6)),
            (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));

  // A second shape replaces the mesh and keeps the renderer and its material.
  auto material = renderer->material;
  RangeDrawHelper::DrawRectangleSolid(*t, {0, 0, 0}, 3, 2, *ground);
  EXPECT_EQ(ground->GetComponent<engine::MeshRenderer>(), renderer);
  EXPECT_EQ(renderer->material, material);
  // Four corners give two triangles. The index list must shrink with the new shape, or leftover
  // indices would point past the four vertices.
  EXPECT_EQ(renderer->mesh->triangles, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));

  // Fewer than three points make no triangle.
  RangeDrawHelper::CreateMesh({{0, 0, 0}, {1, 0, 0}}, *ground);
  EXPECT_TRUE(renderer->mesh->triangles.empty());
}

TEST_F(RangeDrawHelperTest, ASkillRangeSeenFromAGameCamera) {
  Node* cam = Node::Create("Main Camera");
  cam->SetPosition({0, 6, -6});
  // From 6 up and 6 back, a 40 degree downward pitch meets the ground at about z = -6 + 6 /
  // tan(40) = 1.15, a little ahead of the caster.
  cam->SetRotation(engine::Quat::Euler(40, 0, 0));
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = {34, 52, 40, 255};
  Node* floor = Node::Create("Floor");
  floor->SetLocalScale({12, 0.02f, 12});
  auto* floorRenderer = floor->AddComponent<engine::MeshRenderer>();
  floorRenderer->mesh = engine::Mesh::CreateCube();
  floorRenderer->material = std::make_shared<engine::Material>("Unlit/Color");
  floorRenderer->material->SetColor({0.30f, 0.42f, 0.30f, 1});
  // Raised above the flattened floor so that the two surfaces do not share a depth.
  ground->SetPosition({0, 0.05f, 0});
  // With the caster turned by 30 degrees, the 90 degree sector covers yaw -15 to 75.
  t->SetRotation(engine::Quat::Euler(0, 30, 0));
  RangeDrawHelper::DrawSectorSolid(*t, {0, 0, 0}, 90, 3, *ground);
  Node* area = Node::Create("Area");
  area->SetPosition({-3, 0.05f, 1});
  RangeDrawHelper::DrawCircleSolid(*t, {0, 0, 0}, 1.2f, *area);
  EXPECT_TRUE(rendertest::MatchesGolden(*RenderFrame(), "range_sector_circle"));
}

}  // namespace

// Per-vertex lighting of scene meshes: what each light, the ambient light,
// fog and the quality level add to a surface, and a lit scene as a picture.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "render_fixture.h"

using namespace engine;

namespace {

// Sets up a camera on the z axis that looks toward the origin, where Wall() puts its quad, and a
// dim grey ambient light; a test then adds lights and reads one pixel through Centre(). The base
// class has already created the player when this constructor body runs, which the node and
// renderer calls need.
class LightingTest : public rendertest::RenderTest {
 protected:
  LightingTest() : RenderTest(160, 90) {
    Node* n = Node::Create("Main Camera");
    n->SetTag("MainCamera");
    n->SetPosition({0, 0, -5});
    camera = n->AddComponent<Camera>();
    camera->backgroundColor = {0, 0, 0, 255};
    renderer().renderSettings().ambientLight = {0.2f, 0.2f, 0.2f, 1};
  }
  static FrameRenderer& renderer() { return *FrameRenderer::Current(); }

  // A white lit quad filling the view's centre, facing the camera.
  MeshRenderer* Wall(const char* shader = "Standard") {
    Node* wall = Node::Create("Wall");
    // The scaled quad reaches 2 units to each side, so its corners lie at x and y of plus or minus
    // 2. The distances worked out in the light table depend on this size.
    wall->SetLocalScale({4, 4, 1});
    wall->AddComponent<MeshFilter>()->mesh = Mesh::CreateQuad();
    auto* r = wall->AddComponent<MeshRenderer>();
    // No colour is set here; the expected values count on a new material being white.
    r->material = std::make_shared<Material>(shader);
    return r;
  }
  Light* AddLight(LightType type, Vec3 position, Quat rotation, ColorF color, float range = 10) {
    Node* n = Node::Create("Light");
    n->SetPosition(position);
    n->SetRotation(rotation);
    auto* l = n->AddComponent<Light>();
    l->type = type;
    l->color = color;
    l->range = range;
    return l;
  }
  Rgba32 Centre() {
    auto frame = RenderFrame();
    // The middle of the 160 by 90 screen; it has to follow the size passed to the base fixture.
    return frame->GetPixel(80, 45);
  }

  Camera* camera;
};

struct LightCase {
  const char* what;
  LightType type;
  Vec3 position;
  Quat rotation;
  float range;
  int quality;
  Rgba32 expected;
};

// The wall faces -z; a directional light along +z hits it straight on.
const LightCase kLightCases[] = {
    {"directional, straight on: ambient + full", LightType::Directional, {}, Quat::Euler(0, 0, 0), 10, 2,
     {255, 51, 51, 255}},
    {"directional from behind: ambient only", LightType::Directional, {}, Quat::Euler(0, 180, 0), 10, 2,
     {51, 51, 51, 255}},
    {"directional at 60 degrees: half", LightType::Directional, {}, Quat::Euler(0, 60, 0), 10, 2,
     {153, 51, 51, 255}},
    // The corners are 3.46 away: fade (1 - 3.46 / 10)^2 = 0.43 at a slant of 0.58.
    {"point light in range, fading with distance", LightType::Point, {0, 0, -2}, {}, 10, 2, {101, 51, 51, 255}},
    {"point light out of range", LightType::Point, {0, 0, -12}, {}, 10, 2, {51, 51, 51, 255}},
    {"point light at the lowest quality", LightType::Point, {0, 0, -2}, {}, 10, 0, {51, 51, 51, 255}},
};

TEST_F(LightingTest, EachLightAddsItsShare) {
  for (const LightCase& c : kLightCases) {
    SCOPED_TRACE(c.what);
    Wall();
    Light* light = AddLight(c.type, c.position, c.rotation, {0.8f, 0, 0, 1}, c.range);
    // The level stays on the renderer until it is set again, so each case sets its own.
    renderer().qualitySettings().SetQualityLevel(c.quality);
    const Rgba32 px = Centre();
    // For the near point light the four corners are equally lit and the centre takes their value:
    // 0.2 + 0.8 * 0.43 * 0.58 is about 0.4, or 101. The tolerance of 3 absorbs rounding.
    EXPECT_NEAR(px.r, c.expected.r, 3);
    EXPECT_NEAR(px.g, c.expected.g, 3);
    EXPECT_NEAR(px.b, c.expected.b, 3);
    // Both nodes must go before the next case, or the lights would add up and the old wall would
    // stay in view.
    player->world().DestroyImmediate(light->node());
    player->world().DestroyImmediate(Node::Find("Wall"));
  }
}

TEST_F(LightingTest, UnlitShadersIgnoreLightsAndMissingLightsLeaveAmbient) {
  Wall("Unlit/Color");
  EXPECT_EQ(Centre(), (Rgba32{255, 255, 255, 255})) << "unlit colour as set";
  player->world().DestroyImmediate(Node::Find("Wall"));
  Wall();
  EXPECT_EQ(Centre(), (Rgba32{51, 51, 51, 255})) << "no light: the ambient share of white";
}

TEST_F(LightingTest, FogBlendsTowardItsColourWithDepthAndQualityCanTurnItOff) {
  Wall();
  // Ambient 0.2 plus 0.8 makes the wall white before fog. Half fog toward blue then takes red from
  // 1 to 0.5, about 128, and leaves blue at 255.
  AddLight(LightType::Directional, {}, {}, {0.8f, 0.8f, 0.8f, 1});
  RenderSettings& s = renderer().renderSettings();
  s.fog = true;
  s.fogColor = {0, 0, 1, 1};
  s.fogStartDistance = 0;
  s.fogEndDistance = 10;  // the wall is 5 away: half fog
  renderer().qualitySettings().SetQualityLevel(2);
  Rgba32 px = Centre();
  EXPECT_NEAR(px.r, 128, 3);
  EXPECT_NEAR(px.b, 255, 3);
  renderer().qualitySettings().SetQualityLevel(0);
  px = Centre();
  EXPECT_EQ(px, (Rgba32{255, 255, 255, 255})) << "the lowest level draws no fog";
}

TEST_F(LightingTest, SortingOrderDrawsLaterOnTop) {
  // This wall stays at z 0, 5 units from the camera, while the other moves to 6. Depth alone would
  // show this one, so green in the first check can come only from the sorting order.
  MeshRenderer* back = Wall("Unlit/Color");
  back->material->SetColor({1, 0, 0, 1});
  MeshRenderer* front = Wall("Unlit/Color");
  front->material->SetColor({0, 1, 0, 1});
  front->node()->SetPosition({0, 0, 1});  // farther away, but ordered on top
  front->sortingOrder = 1;
  EXPECT_EQ(Centre(), (Rgba32{0, 255, 0, 255}));
  front->sortingOrder = -1;
  EXPECT_EQ(Centre(), (Rgba32{255, 0, 0, 255}));
}

class LitSceneTest : public rendertest::RenderTest {
 protected:
  LitSceneTest() : RenderTest(320, 180) {}
};

TEST_F(LitSceneTest, Golden) {
  Node* camNode = Node::Create("Main Camera");
  camNode->SetTag("MainCamera");
  camNode->SetPosition({0, 4, -7});
  // Pitched 30 degrees down from height 4, the view's centre line meets the ground 8 units away,
  // close to the origin.
  camNode->SetRotation(Quat::Euler(30, 0, 0));
  auto* cam = camNode->AddComponent<Camera>();
  cam->backgroundColor = {24, 30, 44, 255};
  FrameRenderer::Current()->renderSettings().ambientLight = {0.25f, 0.25f, 0.3f, 1};

  auto place = [](const char* name, std::shared_ptr<Mesh> mesh, Vec3 pos, Quat rot, Vec3 scale, ColorF color) {
    Node* n = Node::Create(name);
    n->SetPosition(pos);
    n->SetRotation(rot);
    n->SetLocalScale(scale);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = n->AddComponent<MeshRenderer>();
    r->material = std::make_shared<Material>("Standard");
    r->material->SetColor(color);
  };
  place("Ground", Mesh::CreatePlane(12, 12), {0, 0, 0}, {}, {1, 1, 1}, {0.55f, 0.7f, 0.45f, 1});
  // The height of the centre is half the y scale, 0.75 for 1.5 here and 1 for 2 on the pillar, so
  // a unit cube stands on the ground at y 0.
  place("Crate", Mesh::CreateCube(), {-1.5f, 0.75f, 0}, Quat::Euler(0, 35, 0), {1.5f, 1.5f, 1.5f},
        {0.9f, 0.6f, 0.3f, 1});
  place("Pillar", Mesh::CreateCube(), {1.8f, 1, 1.5f}, Quat::Euler(0, -20, 0), {0.8f, 2, 0.8f}, {0.8f, 0.8f, 0.85f, 1});
  Node* sun = Node::Create("Sun");
  sun->SetRotation(Quat::Euler(50, -30, 0));
  // No type is set, so the sun relies on the default type of Light; the lamp sets its own.
  auto* sunLight = sun->AddComponent<Light>();
  sunLight->color = {1, 0.95f, 0.85f, 1};
  sunLight->intensity = 0.9f;
  Node* lamp = Node::Create("Lamp");
  lamp->SetPosition({0.5f, 1, -1.5f});
  auto* lampLight = lamp->AddComponent<Light>();
  lampLight->type = LightType::Point;
  lampLight->color = {0.3f, 0.5f, 1, 1};
  lampLight->intensity = 1.5f;
  lampLight->range = 4;
  auto frame = RenderFrame();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(rendertest::MatchesGolden(*frame, "lit_scene"));
}

}  // namespace

/*
 * Checks how a camera maps points between world and screen, which camera counts as main, and how
 * command buffers are kept per camera event. Cameras come from one helper on a 1280 by 720 target,
 * and results are read from them without drawing a picture. The helper leaves field of view and
 * orthographic size at their defaults, so the expected numbers depend on those.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/command_buffer.h"
#include "render_fixture.h"

using namespace engine;

namespace {

class CameraTest : public rendertest::RenderTest {
 protected:
  CameraTest() : RenderTest(1280, 720) {}
  Camera* MakeCamera(Vec3 position, Quat rotation, bool ortho) {
    Node* n = Node::Create("Cam");
    n->SetPosition(position);
    n->SetRotation(rotation);
    Camera* c = n->AddComponent<Camera>();
    c->orthographic = ortho;
    return c;
  }
};

// Half of 60 degrees is 30, so this is about 5.77, and the 16:9 aspect makes the half width about
// 10.26.
const float kHalfH = 10.0f * std::tan(30.0f * 3.14159265f / 180.0f);  // half view height at depth 10, fov 60
const float kHalfW = kHalfH * 1280.0f / 720.0f;

struct ScreenCase {
  const char* what;
  bool ortho;
  Vec3 camPos;
  Quat camRot;
  Vec3 world;
  // Pixels from the lower left corner with y up, then the distance along the view direction,
  // negative behind the camera.
  Vec3 expected;
};

// Perspective divides by depth: twice the offset at twice the depth lands on the same pixel, and a
// negative depth flips both axes, so a point up and to the right at -10 lands at (0, 0).
// Orthographic rows do not divide; half the view is 5 high and about 8.9 wide at any depth.
TEST_F(CameraTest, WorldToScreenPointTable) {
  const Quat id = Quat::Identity();
  const ScreenCase cases[] = {
      {"perspective centre", false, {}, id, {0, 0, 10}, {640, 360, 10}},
      {"perspective top right", false, {}, id, {kHalfW, kHalfH, 10}, {1280, 720, 10}},
      {"perspective bottom left", false, {}, id, {-kHalfW, -kHalfH, 10}, {0, 0, 10}},
      {"perspective top left twice as far", false, {}, id, {-2 * kHalfW, 2 * kHalfH, 20}, {0, 720, 20}},
      {"perspective behind: mirrored, negative depth", false, {}, id, {kHalfW, kHalfH, -10}, {0, 0, -10}},
      {"perspective moved and turned", false, {0, 0, -10}, Quat::Euler(0, 90, 0), {10, 0, -10}, {640, 360, 10}},
      {"perspective looking down", false, {0, 10, 0}, Quat::Euler(90, 0, 0), {0, 0, 0}, {640, 360, 10}},
      {"orthographic centre", true, {}, id, {0, 0, 3}, {640, 360, 3}},
      {"orthographic top right", true, {}, id, {5.0f * 1280 / 720, 5, 1}, {1280, 720, 1}},
      {"orthographic bottom left", true, {}, id, {-5.0f * 1280 / 720, -5, 50}, {0, 0, 50}},
      {"orthographic behind: not mirrored", true, {}, id, {5.0f * 1280 / 720, 0, -2}, {1280, 360, -2}},
  };
  for (const ScreenCase& c : cases) {
    Camera* cam = MakeCamera(c.camPos, c.camRot, c.ortho);
    Vec3 s = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(s.x, c.expected.x, 0.05) << c.what;
    EXPECT_NEAR(s.y, c.expected.y, 0.05) << c.what;
    EXPECT_NEAR(s.z, c.expected.z, 1e-3) << c.what;
    // Only points in front of the camera are mapped back to the world.
    if (c.expected.z > 0) {
      Vec3 back = cam->ScreenToWorldPoint(s);
      EXPECT_NEAR((back - c.world).Length(), 0, 1e-3) << c.what << " (screen to world)";
    }
    cam->node()->Destroy();
    player->Step(1);
  }
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Camera* untagged = MakeCamera({}, Quat::Identity(), false);
  EXPECT_EQ(Camera::main(), nullptr) << "a camera without the tag is not main";
  Camera* disabled = MakeCamera({}, Quat::Identity(), false);
  disabled->node()->SetTag("MainCamera");
  disabled->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a disabled camera is not main";
  Camera* tagged = MakeCamera({}, Quat::Identity(), false);
  tagged->node()->SetTag("MainCamera");
  // The disabled camera was made and tagged earlier, so this shows that it is skipped rather than
  // returned as the first.
  EXPECT_EQ(Camera::main(), tagged);
  tagged->node()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "a camera on an inactive node is not main";
  disabled->SetEnabled(true);
  EXPECT_EQ(Camera::main(), disabled);
  (void)untagged;
}

TEST_F(CameraTest, CommandBuffersAddAndRemove) {
  Camera* cam = MakeCamera({}, Quat::Identity(), false);
  auto a = std::make_shared<CommandBuffer>();
  auto b = std::make_shared<CommandBuffer>();
  cam->AddCommandBuffer(CameraEvent::AfterImageEffects, a);
  cam->AddCommandBuffer(CameraEvent::AfterImageEffects, b);
  // The list is now a, b, a. Removing the first a would leave b, a; removing the last leaves a, b,
  // which is what the checks below tell apart.
  cam->AddCommandBuffer(CameraEvent::AfterImageEffects, a);
  cam->RemoveCommandBuffer(CameraEvent::AfterImageEffects, a);
  ASSERT_EQ(cam->commandBufferCount(), 2);
  EXPECT_EQ(cam->GetCommandBuffers(CameraEvent::AfterImageEffects)[0], a) << "removal takes the last added entry";
  EXPECT_EQ(cam->GetCommandBuffers(CameraEvent::AfterImageEffects)[1], b);
  cam->RemoveCommandBuffers(CameraEvent::AfterImageEffects);
  EXPECT_EQ(cam->commandBufferCount(), 0);
}

}  // namespace

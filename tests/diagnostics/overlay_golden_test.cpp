// The FPS window, the debug panel and the editor's gizmos, drawn headless and
// compared with tests/golden/debug_overlays.png.
#include <gtest/gtest.h>

#include "diagnostics/debug_float_window.h"
#include "diagnostics/debug_panel.h"
#include "diagnostics/gizmo_components.h"
#include "diagnostics/log_view.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "render_fixture.h"
#include "scene/markers.h"
#include "support/temp_dir.h"

namespace {

TEST(OverlayGolden, FpsWindowPanelAndGizmos) {
  // Declared before the player, so the folders are still there while the player is torn down.
  testing_support::TempDir dir;
  engine::PlayerOptions o;
  o.platform = engine::RuntimePlatform::Editor;
  o.width = 640;
  o.height = 400;
  o.folders = {dir / "data", dir / "streaming", dir / "persistent"};
  engine::Player player(o);

  // A camera looking down at the ground from above and behind.
  engine::Node* camNode = engine::Node::Create("Main Camera");
  camNode->SetTag("MainCamera");
  // Pitched down 50 degrees from a height of 15, the centre of the view meets the ground near x =
  // 7, z = -11 + 15 / tan 50° = 1.6. The markers lie around x = 0, off to one side, which leaves
  // room in the picture for the panel.
  camNode->SetPosition({7, 15, -11});
  camNode->SetRotation(engine::Quat::Euler(50, 0, 0));
  camNode->AddComponent<engine::Camera>()->backgroundColor = {30, 34, 44, 255};

  engine::Node* area = engine::Node::Create("Arena");
  // The scene and object markers get sizes but no colours here, so the picture also depends on
  // their default colours. A change of those defaults needs a new golden image.
  auto* scene = area->AddComponent<PhysicsScene>();
  scene->RectWidth = 12;
  scene->RectHeight = 8;
  engine::Node* crate = engine::Node::Create("Crate");
  crate->SetPosition({-3, 0, 1});
  auto* object = crate->AddComponent<PhysicsObject>();
  object->RectWidth = 2;
  object->RectHeight = 2;
  engine::Node* zone = engine::Node::Create("Zone");
  zone->SetPosition({3, 0, -1});
  auto* rect = zone->AddComponent<RectGizoms>();
  rect->DrawColor = {0.2f, 0.9f, 0.3f, 1};
  rect->Width = 3;
  rect->Height = 2;
  engine::Node* orb = engine::Node::Create("Orb");
  orb->SetPosition({0, 0.5f, 2});
  auto* sphere = orb->AddComponent<SphereGizmos>();
  sphere->DrawColor = {1, 0.8f, 0.2f, 1};
  sphere->Radius = 0.6f;

  engine::Node::Create("Debugger")->AddComponent<DebugFloatWindow>();
  // The panel spans x 330 to 630 and y 30 to 390, inside the 640 by 400 picture.
  DebugPanel* panel = DebugPanel::Open({330, 30, 300, 360});
  LogView* log = panel->logView();
  // The lines go straight into the chat list with fixed times, so the text drawn is the same on
  // every run. Between them they cover both line types, with and without a stack trace.
  log->Chat.Add({"Log", "boot: content is up to date", "12:00:01", diagnostics::ChatLineType::Plain});
  log->Chat.Add({"Warning", "demo: hero bumped into a crate\nStackTrace:demo/physics.lua:40", "12:00:02",
                 diagnostics::ChatLineType::Other});
  log->Chat.Add({"Error", "net: connection refused\nStackTrace:native stack", "12:00:03",
                 diagnostics::ChatLineType::Other});
  log->Chat.Add({"Log", "demo: walker entered the trigger area", "12:00:04", diagnostics::ChatLineType::Plain});

  player.Step(40);  // windows size themselves over the first frames; the counter reports
  engine::FrameRenderer* renderer = engine::FrameRenderer::Current();
  // Both pointers are checked with fatal assertions, because the lines after them dereference the
  // renderer and the image.
  ASSERT_NE(renderer, nullptr);
  auto image = renderer->ReadPixels();
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*image, "debug_overlays", 8, 64));
  // Checked apart from the picture: the counter must show that overlay draws took place in the
  // frame.
  EXPECT_GT(renderer->stats().overlay, 0) << "the overlay's own draws are counted";
}

}  // namespace

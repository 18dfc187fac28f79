#pragma once
// The HUD tests' stage: a headless player whose asset system serves the
// demo's HUD art (packed by bcpack's atlas build) and the demo's HUD
// templates, a main camera looking along +z, and HUDSystem set up.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/player.h"
#include "hud/hud_title_attribute.h"
#include "render_fixture.h"

namespace engine {
class Camera;
class Node;
class Texture2D;
}  // namespace engine
class HUDTitleInfo;

namespace hudtest {

constexpr const char* kSettingsPath = "Assets/Prefabs/HudSetting.prefab";
constexpr const char* kFontPath = "Assets/Prefabs/HudFont.prefab";

struct StageOptions {
  int width = 640;
  int height = 360;
  engine::RuntimePlatform platform = engine::RuntimePlatform::Desktop;
  bool init = true;  // call HUDSystem::Init
};

class HudTest : public ::testing::Test {
 protected:
  explicit HudTest(StageOptions options = {});
  ~HudTest() override;

  // Replaces (or, with an empty text, removes) what the asset system serves at `path`.
  void Serve(const std::string& path, std::string bytes) { overrides_[path] = std::move(bytes); }
  void Refuse(const std::string& path) { refused_[path] = true; }

  // A character: a node at `position` (its scale 1).
  engine::Node* Character(const std::string& name, engine::Vec3 position);
  // Runs frames; the HUD updates in the frame after a registration.
  void Step(int frames = 1);
  // Runs one frame and reads it back.
  std::shared_ptr<engine::Texture2D> Frame();
  HUDTitleInfo* Title(int32_t id);

  // Styles as the demo authors them.
  static HudTitleAttribute Plain(HUDAlignType align = HUDAlignType::align_center);

  StageOptions options;
  std::unique_ptr<engine::Player> player;
  engine::Camera* camera = nullptr;
  rendertest::LogRecorder log;

 private:
  std::map<std::string, std::string> overrides_;
  std::map<std::string, bool> refused_;
};

}  // namespace hudtest

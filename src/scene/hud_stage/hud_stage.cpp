/*
 * Loads the packaged content's manifest and then builds a small scene for trying out the HUD.
 * Start settles the content folder and begins the manifest request; Update polls that request and
 * builds the scene once, when it is done. Build itself uses no member, so the scene can also be
 * made without a HudStage. The PlayerMng it returns is already connected to the HUD's number
 * display.
 */
#include "scene/hud_stage/hud_stage.h"

#include "assets/assets.h"
#include "assets/manifest_request.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "hud/hud_system.h"
#include "scene/hud_stage/player_mng.h"

PlayerMng* HudStage::Build() {
  engine::Node* root = engine::Node::Create("HudStage");
  engine::Node* eye = engine::Node::Create("Main Camera", root);
  eye->SetTag("MainCamera");
  eye->SetPosition({-0.5f, 5.5f, -10});
  eye->SetRotation(engine::Quat::Euler(24, 0, 0));
  auto* camera = eye->AddComponent<engine::Camera>();
  camera->fieldOfView = 50;
  camera->backgroundColor = {96, 140, 190, 255};
  engine::Node* sun = engine::Node::Create("Light", root);
  sun->SetRotation(engine::Quat::Euler(50, -30, 0));
  sun->AddComponent<engine::Light>()->type = engine::LightType::Directional;
  engine::Node* ground = engine::Node::Create("Ground", root);
  // PlayerMng places cubes at whole x and z from -5 to 4, whose middle is -0.5, so the ground is
  // centred there.
  ground->SetPosition({-0.5f, -0.05f, -0.5f});
  auto* floor = ground->AddComponent<engine::MeshRenderer>();
  floor->mesh = engine::Mesh::CreatePlane(12, 12, 12);
  floor->material = std::make_shared<engine::Material>("Standard");
  floor->material->SetColor({0.42f, 0.58f, 0.36f, 1});
  PlayerMng* mng = engine::Node::Create("PlayerMng", root)->AddComponent<PlayerMng>();
  // PlayerMng only rolls the numbers; without this hook its rounds would show nothing.
  mng->showNumber = [](engine::Node& n, const StageNumber& s) {
    HUDSystem::AddHudNumber(&n, static_cast<int32_t>(s.type), true, s.value, s.showHead, s.showPlus, s.showMinus);
  };
  return mng;
}

void HudStage::Start() {
  engine::Player* p = engine::Player::Current();
  std::string folder = contentFolder.empty() && p ? p->application().streamingAssetsPath() : contentFolder;
  // An empty folder stays empty, since adding the slash would turn it into the root directory.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  // The packaged "res" is read where it lies; nothing is copied or updated.
  vesk::Assets::basePath = folder;
  vesk::Assets::updatePath = folder;
  manifest_ = vesk::Assets::Initialize();
}

void HudStage::Update() {
  if (built_ || !manifest_ || !manifest_->isDone()) return;
  built_ = true;
  // A failed manifest is logged but does not stop the build, so the stage still comes up.
  if (!manifest_->error.empty())
    engine::platform_log::Write(engine::LogLevel::Error, "hud stage: the content in " + vesk::Assets::basePath +
                                                             " does not load (" + manifest_->error +
                                                             "); the HUD shows without its art");
  Build();
}

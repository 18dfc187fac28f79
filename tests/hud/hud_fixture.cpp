/*
 * Builds and tears down the world in which the HUD tests run. The constructor creates the player
 * first, then installs a load delegate, initializes the assets, places the camera and, if asked,
 * starts the HUD, whose settings and font are addressed by asset paths. Tests then create nodes,
 * step frames and read pixels back through the same player. The asset settings, camera scale and
 * HUD are static state shared by the whole process, so the destructor takes down the HUD and
 * player and resets the asset hooks.
 */
#include "hud_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/asset.h"
#include "assets/assets.h"
#include "atlas/atlas_asset_types.h"
#include "atlas/c_atlas_mng.h"
#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/frame_renderer.h"
#include "hud/hud_mesh.h"
#include "hud/hud_system.h"
#include "hud/hud_title_render.h"
#include "support/demo_hud_atlases.h"

namespace hudtest {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, so the load delegate checks that it exists first.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr const char* kAtlasFolder = testing_support::kHudAtlasAssetFolder;
constexpr const char* kPrefabFolder = "Assets/Prefabs/";

}  // namespace

HudTest::HudTest(StageOptions o) : options(o) {
  engine::PlayerOptions p;
  p.headless = true;
  p.width = o.width;
  p.height = o.height;
  p.platform = o.platform;
  p.folders.persistent = (fs::temp_directory_path() / "bc-hud-test").string();
  player = std::make_unique<engine::Player>(p);
  atlas_assets::RegisterLoaders();
  vesk::Assets::runtimeMode = false;
  vesk::Assets::loadDelegate = [this](const std::string& path, const std::string& type) -> std::shared_ptr<vesk::Asset> {
    // Refusals win over replacements, and replacements win over files on disk. Both maps are
    // consulted on each load, so a change made during a test affects later requests.
    if (refused_.count(path)) return nullptr;
    if (auto it = overrides_.find(path); it != overrides_.end()) return vesk::AssetLoaders::Make(path, type, it->second);
    fs::path file;
    // A match at position 0 means the path starts with the folder, and the remainder is looked up
    // below the real one. For example, Assets/Prefabs/HudFont.prefab is read from
    // demo/content/Prefabs/HudFont.prefab.
    if (path.rfind(kAtlasFolder, 0) == 0) file = testing_support::PackedDemoHudAtlases() / path.substr(std::string(kAtlasFolder).size());
    else if (path.rfind(kPrefabFolder, 0) == 0) file = rendertest::SourcePath("demo/content/Prefabs/" + path.substr(std::string(kPrefabFolder).size()));
    if (file.empty() || !fs::exists(file)) return nullptr;
    return vesk::AssetLoaders::Make(path, type, ReadText(file));
  };
  vesk::Assets::Initialize();
  engine::Node* eye = engine::Node::Create("Main Camera");
  eye->SetTag("MainCamera");
  eye->SetPosition({0, 0, -6.5f});
  camera = eye->AddComponent<engine::Camera>();
  camera->backgroundColor = {96, 140, 190, 255};  // the demo's sky
  // Sizes are authored for 1280 x 720; at the test screen's size the base
  // scale makes a near title one screen pixel per authored pixel.
  HUDTitleInfo::HUDTitleRender::Instance();
  // A 320 by 180 stage gives a ratio of 0.25 and a scale of 3.2; the default 640 by 360 gives 0.5
  // and 1.6.
  HUDMesh::s_fCameraScale = 0.8f / std::max(o.width / 1280.0f, o.height / 720.0f);
  if (o.init) HUDSystem::Init(kSettingsPath, kFontPath);
}

HudTest::~HudTest() {
  // The HUD goes while the player still exists. The delegate captures this fixture, so it must not
  // stay installed after the fixture is destroyed.
  HUDSystem::Dispose();
  player.reset();
  vesk::Assets::loadDelegate = nullptr;
  vesk::Assets::runtimeMode = true;
}

engine::Node* HudTest::Character(const std::string& name, engine::Vec3 position) {
  engine::Node* n = engine::Node::Create(name);
  n->SetPosition(position);
  return n;
}

void HudTest::Step(int frames) { player->Step(frames); }

std::shared_ptr<engine::Texture2D> HudTest::Frame() {
  player->Step(1);
  engine::FrameRenderer* r = engine::FrameRenderer::Current();
  return r ? r->ReadPixels() : nullptr;
}

HUDTitleInfo* HudTest::Title(int32_t id) { return HUDTitleInfo::HUDTitleRender::Instance().GetTitle(id); }

HudTitleAttribute HudTest::Plain(HUDAlignType align) {
  HudTitleAttribute s;
  s.AlignType = align;
  s.CharGap = 2;
  return s;
}

}  // namespace hudtest

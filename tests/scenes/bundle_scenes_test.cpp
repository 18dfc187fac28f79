// Scenes loaded by name from real bundles: the content build packs them, the
// asset system loads the manifest, the scene manager finds them there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "assets/assets.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/light.h"
#include "engine/scenes/scene_manager.h"
#include "shell/platform_assets.h"
#include "assets/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::LoadSceneMode;
using engine::SceneManager;

// Each test packs the fixture content into its own temporary folder, starts a player on it and
// waits for the manifest, so a test body can load scenes by name straight away.
class BundleScenesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string output;
    // Without BC_SOURCE_DIR the path is relative, so the test then has to run from the source
    // root.
    const std::string source = std::string(std::getenv("BC_SOURCE_DIR") ? std::getenv("BC_SOURCE_DIR") : ".") +
                               "/tests/scenes/fixture/content";
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it has
    // to cope with a player that was never created.
    ASSERT_EQ(testsupport::RunBcpack("--source " + source + " --out " + (tmp.path() / "out").string() +
                                         " --packaged loose", &output), 0)
        << output;
    fs::create_directories(tmp.path() / "persist" / "DLC");
    engine::PlayerOptions options;
    options.folders = {tmp / "data", (tmp.path() / "out" / "packaged").string(), tmp / "persist"};
    player = std::make_unique<engine::Player>(options);
    // path() yields no trailing separator, so one is added. The player, this path and the loaders
    // are all in place before Initialize starts loading.
    vesk::Assets::updatePath = (tmp.path() / "persist" / "DLC").string() + "/";
    RegisterPlatformAssetLoaders();
    auto manifest = vesk::Assets::Initialize();
    // Bundles open on worker threads: frames run until the manifest is in.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline turns a manifest that never arrives into a failed assertion below instead of a
    // hang.
    while (!manifest->isDone() && std::chrono::steady_clock::now() < until) {
      player->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(manifest->isDone());
    ASSERT_EQ(manifest->error, "");
  }
  void TearDown() override {
    // The asset system is reached through static calls and outlives the fixture, so it is cleared
    // for the next test, while the player still exists.
    vesk::Assets::Clear();
    player.reset();
  }

  // Declared before the player so that it is destroyed after it, as members go in reverse order.
  testsupport::TempDir tmp;
  std::unique_ptr<engine::Player> player;
};

TEST_F(BundleScenesTest, ScenesLoadFromTheBundlesSinglyAndAdditively) {
  SceneManager& scenes = *SceneManager::Get();
  // A handle can be tested after its node has ended, where a raw pointer would dangle.
  engine::Handle<engine::Node> old = engine::Node::Create("Old");
  std::string error;
  ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Arena.scene", LoadSceneMode::Single, &error)) << error;
  engine::Node* sun = engine::Node::Find("Arena Sun");
  ASSERT_TRUE(sun);
  EXPECT_TRUE(sun->GetComponent<engine::Light>()) << "with its components";
  EXPECT_EQ(scenes.GetActiveScene().name, "Assets/Scenes/Arena.scene");
  ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Shop.scene", LoadSceneMode::Additive, &error)) << error;
  // Arena and Shop: the single load replaced the starting scene and the additive one added to it.
  EXPECT_EQ(scenes.sceneCount(), 2);
  EXPECT_EQ(scenes.GetSceneByName("Assets/Scenes/Shop.scene").rootCount(), 1);
  player->Step(1);
  EXPECT_FALSE(old) << "the single load ended the old scene's roots";
  EXPECT_TRUE(engine::Node::Find("Arena Floor")) << "the additive load kept the first scene";
}

TEST_F(BundleScenesTest, ASceneMissingFromTheBundlesIsAnErrorAndChangesNothing) {
  SceneManager& scenes = *SceneManager::Get();
  engine::Handle<engine::Node> kept = engine::Node::Create("Kept");
  std::string error;
  EXPECT_FALSE(scenes.LoadScene("Assets/Scenes/Nowhere.scene", LoadSceneMode::Single, &error));
  EXPECT_NE(error.find("scene 'Assets/Scenes/Nowhere.scene': not in any loaded bundle"), std::string::npos) << error;
  // Run a frame before checking, so that an unload put off to the frame would show up.
  player->Step(1);
  EXPECT_TRUE(kept) << "a failed single load unloads nothing";
  // Only the scene that was there from the start.
  EXPECT_EQ(scenes.sceneCount(), 1);
}

}  // namespace

/*
 * Tests asset loading against real bundles. The fixture has bcpack pack a source tree into a
 * temporary folder and points a player and the update folder there. Tests usually load the
 * manifest, which maps asset paths to bundles, then request assets and step frames until the
 * requests finish. To choose where a bundle comes from, or to make it fail, they write or remove
 * files in the two folders. Unloading only lowers a count, and the next update frees what has
 * reached zero, so a Step comes before such checks.
 */
#include "assets/assets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>

#include "assets/asset_utility.h"
#include "assets/bundle_asset_request.h"
#include "assets/ref_counter.h"
#include "assets/support/temp_dir.h"
#include "bcpack/zip_writer.h"
#include "engine/log.h"
#include "engine/player.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using vesk::Assets;
using vesk::LoadState;

// Collects log lines while alive.
class LogCapture {
 public:
  // The listener captures this object's address, so it must stay in place until the destructor
  // removes the listener by its id. Only errors are kept.
  LogCapture() {
    id_ = engine::platform_log::AddListener([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(id_); }
  // Matches part of a line, so callers need not know the full message.
  bool Has(const std::string& text) const {
    for (const auto& e : errors)
      if (e.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> errors;

 private:
  int id_;
};

// An asset that is not text, used to show that the text helper refuses it.
struct Texture : vesk::Asset {
  using Asset::Asset;
  const char* type() const override { return "Texture2D"; }
};

// The content fixture built by bcpack into a packaged folder, with an empty
// update folder, and a player whose folders point there.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Build(tmp.path() / "out", "--packaged loose");
    packaged = (tmp.path() / "out" / "packaged").string();
    // Ends with a slash because tests append file names directly; packaged has none, so they add
    // it there.
    update = (tmp.path() / "persist" / "DLC").string() + "/";
    fs::create_directories(update);
    engine::PlayerOptions options;
    options.folders = {tmp / "data", packaged, tmp / "persist"};
    player = std::make_unique<engine::Player>(options);
    Assets::updatePath = update;
  }
  // Ends the player while the temporary folder still exists.
  void TearDown() override { player.reset(); }

  void Build(const fs::path& out, const std::string& extra) {
    std::string output;
    // A non-zero exit code fails the test and prints the packer's output.
    ASSERT_EQ(testsupport::RunBcpack("--source " + testsupport::FixtureSource() + " --out " + out.string() + " " + extra, &output), 0)
        << output;
  }

  // Runs frames until the request is done; bundles open on worker threads.
  void Finish(const vesk::AssetRequest& request) {
    // Limited by time and not by frames, because the number of frames depends on how fast the
    // workers are. A request that never finishes fails after 20 seconds and does not hang the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request.isDone() && std::chrono::steady_clock::now() < until) {
      player->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request.isDone());
  }

  std::shared_ptr<vesk::ManifestRequest> LoadManifest() {
    auto request = Assets::Initialize();
    Finish(*request);
    EXPECT_EQ(request->error, "");
    return request;
  }

  TempDir tmp;
  std::string packaged;
  std::string update;
  std::unique_ptr<engine::Player> player;
};

TEST_F(AssetsTest, ManifestMapsAssetsDependenciesAndLuaBundles) {
  LoadManifest();
  auto manifest = Assets::GetManifest();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(Assets::basePath, packaged + "/");
  auto paths = Assets::GetAllAssetPaths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Assets/UI/Main/Login.txt"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "Assets/LuaBytes/Main.lua.bytes"), paths.end());
  EXPECT_EQ(Assets::GetAllDependencies("assets_ui_main.content"), std::vector<std::string>{"assets_ui_common.content"});
  // An unknown bundle gives an empty list and no failure.
  EXPECT_TRUE(Assets::GetAllDependencies("unknown.content").empty());
  ASSERT_EQ(manifest->luaBundles.size(), 2u);
  // A Lua bundle entry holds indices: dirId points into dirs and bundleId into bundles.
  EXPECT_EQ(manifest->dirs[manifest->luaBundles[0].dirId], "Assets/LuaBytes");
  EXPECT_EQ(manifest->bundles[manifest->luaBundles[1].bundleId].name, "assets_luabytes_game_ui.content");
}

TEST_F(AssetsTest, SamePathTwiceIsOneRequestFreedAfterTheSecondUnload) {
  LoadManifest();
  auto first = Assets::LoadAsset("Assets/UI/Main/Login.txt", "TextAsset");
  auto second = Assets::LoadAsset("Assets/UI/Main/Login.txt", "TextAsset");
  ASSERT_EQ(first, second);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(first->error, "");
  EXPECT_EQ(first->text(), "Login screen\n");
  auto* bundleAsset = dynamic_cast<vesk::BundleAssetRequest*>(first.get());
  ASSERT_NE(bundleAsset, nullptr);
  ASSERT_EQ(bundleAsset->children.size(), 1u);  // the dependency bundle came along
  // Kept apart from the asset request, so the states of both bundles can still be read after it is
  // unloaded.
  auto bundle = bundleAsset->BundleRequest_;
  auto dependency = bundleAsset->children[0];

  // The count goes from 2 to 1, so the update that follows must leave everything loaded.
  Assets::UnloadAsset(first);
  player->Step(1);
  EXPECT_EQ(first->loadState, LoadState::Loaded);
  EXPECT_TRUE(first->asset);

  // The count is now 0. The next update frees the asset together with its bundle and the
  // dependency.
  Assets::UnloadAsset(second);
  EXPECT_EQ(first->loadState, LoadState::Loaded);  // only the next update frees it
  player->Step(1);
  EXPECT_EQ(first->loadState, LoadState::Unload);
  EXPECT_FALSE(first->asset);
  EXPECT_EQ(bundle->loadState, LoadState::Unload);
  EXPECT_EQ(dependency->loadState, LoadState::Unload);

  auto again = Assets::LoadAsset("Assets/UI/Main/Login.txt", "TextAsset");
  // A freed request is not revived; a new one starts with a count of 1. Holding first keeps its
  // address in use, so the comparison is sound.
  EXPECT_NE(again, first);
  EXPECT_EQ(again->refCount, 1);
}

TEST_F(AssetsTest, RetainedAgainBeforeTheUpdateStaysLoaded) {
  LoadManifest();
  auto request = Assets::LoadAsset("Assets/Config/settings.txt", "");
  Assets::UnloadAsset(request);
  // The count has reached 0 but no update has run, so the same request is found and raised to 1
  // again. The update must go by the count at that moment, not by the earlier unload.
  auto again = Assets::LoadAsset("Assets/Config/settings.txt", "");
  player->Step(2);
  EXPECT_EQ(again, request);
  EXPECT_EQ(request->loadState, LoadState::Loaded);
  EXPECT_EQ(request->text(), "difficulty=normal\n");
}

TEST_F(AssetsTest, UpdateFolderCopyIsPreferredOverThePackagedOne) {
  std::string error;
  ASSERT_TRUE(bcpack::WriteZip(update + "assets_ui_main.content", {{"Login.txt", "from the update folder"}}, &error)) << error;
  LoadManifest();
  // The answer is a folder and is decided per bundle: only the one written above exists in the
  // update folder, so the other resolves to the packaged folder.
  EXPECT_EQ(Assets::GetDataPath("assets_ui_main.content"), update);
  EXPECT_EQ(Assets::GetDataPath("assets_config.content"), packaged + "/");
  auto request = Assets::LoadAsset("Assets/UI/Main/Login.txt", "TextAsset");
  EXPECT_EQ(request->text(), "from the update folder");
}

TEST_F(AssetsTest, BundlesMissingOnDiskAreReadFromThePackedFile) {
  Build(tmp.path() / "server", "--packaged res --platforms android");
  fs::copy_file(tmp.path() / "server" / "zr_android_release_new" / "res", update + "res");
  // Takes away the loose bundles and the manifest bundle too, so even the manifest has to come out
  // of the res file copied above.
  for (const auto& entry : fs::directory_iterator(packaged))
    if (entry.path().extension() == ".content" || entry.path().extension() == ".kelpad") fs::remove(entry.path());
  LoadManifest();
  auto request = Assets::LoadAssetAsync("Assets/LuaBytes/Game/UI/login.lua.bytes", "TextAsset");
  Finish(*request);
  EXPECT_EQ(request->error, "");
  EXPECT_NE(request->text().find("function login.Show()"), std::string::npos);
}

TEST_F(AssetsTest, MissingBundleCompletesWithErrors) {
  LoadManifest();
  // Removed only after the manifest is loaded: the path still maps to a bundle, and it is the
  // opening that fails.
  fs::remove(packaged + "/assets_textures.content");
  int completions = 0;
  auto request = Assets::LoadAssetAsync("Assets/Textures/icon.png", "");
  // Can be set after the call because completion comes in a later frame. The two extra steps below
  // would show a second call.
  request->completed = [&](vesk::AssetRequest*) { ++completions; };
  Finish(*request);
  player->Step(2);
  EXPECT_EQ(completions, 1);
  // The asset request reports only that it has no asset; the file that failed is named in its
  // bundle request.
  EXPECT_EQ(request->error, "asset == null");
  auto* bundleAsset = dynamic_cast<vesk::BundleAssetRequest*>(request.get());
  ASSERT_NE(bundleAsset, nullptr);
  EXPECT_EQ(bundleAsset->BundleRequest_->error, "unable to load assetBundle:" + packaged + "/assets_textures.content");
}

TEST_F(AssetsTest, ManifestEntryWithBundleMinusOneLogsAndTheRestAreMapped) {
  vesk::Manifest m;
  m.dirs = {"Assets/A", "Assets/B"};
  m.bundles = {{"assets_b.content", 0, {}, 0, ""}};
  m.assets = {{"bad.txt", -1, 0}, {"good.txt", 0, 1}};
  std::string error;
  // Goes into the update folder, which is preferred, so the packaged manifest can stay where it
  // is.
  ASSERT_TRUE(bcpack::WriteZip(update + "manifest.kelpad", {{"Manifest.asset", m.ToJson()}}, &error)) << error;
  LogCapture log;
  LoadManifest();
  EXPECT_TRUE(log.Has("Assets/A/bad.txt bundle -1 not exist.")) << (log.errors.empty() ? "" : log.errors[0]);
  EXPECT_EQ(Assets::GetAllAssetPaths(), std::vector<std::string>{"Assets/B/good.txt"});
}

TEST_F(AssetsTest, ManifestFailuresAreReportedInTheError) {
  struct Case {
    const char* what;
    bool writeBundle;
    std::string entry;
    const char* error;
  } cases[] = {
      {"manifest bundle missing", false, "", "assetBundle == null"},
      {"no manifest inside", true, "Other.asset", "manifest == null"},
      {"not a manifest", true, "Manifest.asset", "manifest == null"},
  };
  for (const Case& c : cases) {
    // Without this the first case would find the packaged manifest. On later passes the file is
    // already gone, which fs::remove reports by returning false and not by throwing.
    fs::remove(packaged + "/manifest.kelpad");
    std::string error;
    if (c.writeBundle) {
      // The content is JSON cut short. The second case fails because the entry has another name,
      // the third because the text cannot be parsed.
      ASSERT_TRUE(bcpack::WriteZip(update + "manifest.kelpad", {{c.entry, "[1,2"}}, &error)) << error;
    }
    auto request = Assets::Initialize();
    Finish(*request);
    EXPECT_EQ(request->error, c.error) << c.what;
    EXPECT_FALSE(Assets::GetManifest()) << c.what;
    // Releases the failed request, so the next case opens its bundle afresh.
    Assets::UnloadAsset(request);
    player->Step(1);  // the manifest bundle goes with its request
  }
  // Outside runtime mode Initialize is done at once and without error, even though the broken
  // manifest is still in the update folder.
  Assets::runtimeMode = false;
  auto request = Assets::Initialize();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error, "");
}

TEST_F(AssetsTest, InvalidNamesLogAndGiveNothing) {
  LogCapture log;
  EXPECT_EQ(Assets::LoadAsset("", "TextAsset"), nullptr);
  EXPECT_EQ(Assets::LoadBundle(""), nullptr);
  EXPECT_TRUE(log.Has("invalid path"));
  EXPECT_TRUE(log.Has("assetBundleName == null"));
  // A null request is accepted; the check is that the call returns.
  Assets::UnloadAsset(nullptr);
}

// A routine waits on a request like on any platform operation.
class Waiter : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "Waiter"; }
  // The pointer is taken by value, so the routine holds its own reference to the request while it
  // is suspended.
  engine::Routine Wait(std::shared_ptr<vesk::AssetRequest> request) {
    co_await *request;
    seen = request->text();
  }
  std::string seen;
};

TEST_F(AssetsTest, RoutinesAwaitRequestsAndRefCounterReleasesWithItsObject) {
  LoadManifest();
  engine::Node* node = engine::Node::Create("Holder");
  auto* waiter = node->AddComponent<Waiter>();
  auto request = Assets::LoadAssetAsync("Assets/UI/Common/style.json", "TextAsset");
  waiter->StartRoutine(waiter->Wait(request));
  // The routine has started but is suspended at the await, so nothing has been read yet.
  EXPECT_EQ(waiter->seen, "");
  Finish(*request);
  // Gives the waiting routine a frame in which to resume after the request is done.
  player->Step(1);
  EXPECT_NE(waiter->seen.find("NotoSansCJK"), std::string::npos);

  // The test never unloads the request itself, so its final state shows that the counter released
  // it when the node was destroyed. Holding the shared pointer does not add to the load count.
  node->AddComponent<vesk::RefCounter>()->SetAsset(request);
  node->AddComponent<vesk::RefCounter>();  // never given a request: destroying it does nothing
  node->Destroy();
  // Leaves frames for destroying the node and for the update that frees the request.
  player->Step(2);
  EXPECT_EQ(request->loadState, LoadState::Unload);
}

TEST_F(AssetsTest, AssetUtilityFallsBackToTheFirstTextAsset) {
  auto bundle = vesk::AssetBundle::LoadFromFile(packaged + "/assets_textures.content", "");
  ASSERT_TRUE(bundle);
  std::string bytes;
  EXPECT_TRUE(vesk::AssetUtility::LoadBinText(bytes, bundle));
  // With no loader registered for .png the file arrives as raw bytes. A PNG file starts with one
  // non-text byte followed by these three letters, so the comparison starts at index 1.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // The helper closes the bundle after reading, which is why it is opened again below.
  EXPECT_TRUE(bundle->isUnloaded());

  // From here on .png files become a Texture and no longer a text asset.
  vesk::AssetLoaders::Register(".png", [](const std::string& name, std::string) { return std::make_shared<Texture>(name); });
  bundle = vesk::AssetBundle::LoadFromFile(packaged + "/assets_textures.content", "");
  EXPECT_TRUE(vesk::AssetUtility::LoadTexture(bundle));
  // Loading a texture leaves the bundle open, whereas the text helper below closes it even when it
  // fails.
  EXPECT_FALSE(bundle->isUnloaded());
  EXPECT_FALSE(vesk::AssetUtility::LoadText(bytes, bundle));  // a texture, not text
  EXPECT_TRUE(bundle->isUnloaded());
  // Loaders are registered globally, so this one is removed to keep it out of other tests.
  vesk::AssetLoaders::Unregister(".png");
  EXPECT_FALSE(vesk::AssetUtility::LoadText(bytes, nullptr));
}

TEST_F(AssetsTest, SingleSceneLoadReplacesTheSceneAndKeepsTheAssetsObject) {
  LoadManifest();
  // A handle and not a raw pointer, so it can be tested after the scene change has destroyed the
  // node.
  engine::Handle<engine::Node> old = engine::Node::Create("Old");
  // Passing false asks for a scene that replaces the current one, which the request reports as
  // Single at the end.
  auto request = Assets::LoadSceneAsync("Assets/Scenes/Town.scene", false);
  Finish(*request);
  player->Step(1);
  EXPECT_EQ(request->error, "");
  EXPECT_FALSE(old);
  EXPECT_NE(Assets::instance(), nullptr);
  EXPECT_EQ(request->loadSceneMode(), vesk::LoadSceneMode::Single);
}

TEST_F(AssetsTest, WebAddressesAreReadAsPlainBytes) {
  testsupport::WriteFile(tmp / "page.txt", "web bytes");
  // Loaded without a manifest or a Step: the address bypasses the bundles, and the result is ready
  // when the call returns.
  auto request = Assets::LoadAsset("file://" + (tmp / "page.txt"), "");
  EXPECT_EQ(request->error, "");
  EXPECT_EQ(request->text(), "web bytes");
  auto missing = Assets::LoadAsset("file://" + (tmp / "nothing.txt"), "");
  // A file that does not exist still gives a request, with the reason in its error, unlike an
  // empty path, which gives null.
  EXPECT_NE(missing->error, "");
}

}  // namespace

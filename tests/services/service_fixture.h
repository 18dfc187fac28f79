#pragma once
// A player over a fresh temporary persistent folder, with the application
// host in its scene so that work queued for the main thread runs in Step().
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/app_behaviour.h"
#include "app/app_settings.h"
#include "engine/player.h"

class ServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "bc_services_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    MakePlayer(engine::RuntimePlatform::Desktop);
  }
  void TearDown() override {
    player_.reset();
    AppSettings::Clear();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // A new player (the old one ends first); `persistent` names its folder.
  void MakePlayer(engine::RuntimePlatform platform, const std::string& persistent = "persistent") {
    player_.reset();
    engine::PlayerOptions options;
    options.platform = platform;
    options.folders.persistent = root_ + "/" + persistent;
    options.folders.data = root_ + "/data";
    options.folders.streamingAssets = root_ + "/streaming";
    player_ = std::make_unique<engine::Player>(options);
    player_->world().CreateNode("AppBehaviour")->AddComponent<AppBehaviour>();
  }

  // Frames until `done` holds; work on other threads gets a moment between
  // frames, and the wait gives up after about ten seconds.
  template <class Pred>
  bool StepUntil(Pred done, int frames = 5000) {
    for (int i = 0; i < frames && !done(); ++i) {
      player_->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  std::string root_;
  std::unique_ptr<engine::Player> player_;
};

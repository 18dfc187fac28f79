#pragma once
// The frame loop: input, fixed steps, Update, routines, LateUpdate, the
// late-frame registry, render and present, then the end-of-frame destruction.
#include <memory>
#include <string>

#include "engine/application.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/late_frame.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

class PhysicsWorld;

struct PlayerOptions {
  bool headless = true;
  bool unthrottled = false;
  int targetFrameRate = 60;
  long long maxFrames = 0;  // 0: run until quit
  RuntimePlatform platform = RuntimePlatform::Desktop;
  AppFolders folders;
  std::string version = "1.0";
  int width = 1280;
  int height = 720;
  std::string title = "Bramblecrest";
  bool handleSignals = false;  // SIGINT and SIGTERM become the quit notice
};

class Player {
 public:
  explicit Player(PlayerOptions options);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player();

  // The one running player, or null.
  static Player* Current();
  // Distinguishes runs: every player made in this process has its own number.
  unsigned long long serial() const { return serial_; }

  World& world() { return world_; }
  // The 3D physics world, made on first use; stepped after each fixed step's FixedUpdate.
  PhysicsWorld& physics();
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Application& application() { return application_; }
  Prefs& prefs() { return prefs_; }
  LateFrameRegistry& lateFrame() { return lateFrame_; }
  Display* display() { return display_.get(); }
  // True when frames are shown in a desktop window (not only drawn in memory).
  bool hasWindow() const { return hasWindow_; }
  const PlayerOptions& options() const { return options_; }
  int screenWidth() const { return display_ ? display_->width() : options_.width; }
  int screenHeight() const { return display_ ? display_->height() : options_.height; }

  // Runs frames with the simulated clock (1 / target frame rate per frame).
  // Returns false once the application has quit.
  bool Step(int frames = 1);
  // Runs until quit or `maxFrames`, paced in real time unless unthrottled.
  // Returns the exit status.
  int Run();
  bool hasQuit() const { return quitDone_; }

  // Platform notices (a window's focus events, tests).
  void SendFocus(bool focused);
  void SendPause(bool paused);
  // The quit notice: behaviours hear OnApplicationQuit once, settings are saved.
  void QuitNow();

 private:
  void Frame(float dt);
  bool SignalledToQuit() const;

  PlayerOptions options_;
  Application application_;
  Prefs prefs_;
  Time time_;
  Input input_;
  LateFrameRegistry lateFrame_;
  std::unique_ptr<Display> display_;
  unsigned long long serial_;
  double fixedAccumulator_ = 0;
  bool quitDone_ = false;
  bool hasWindow_ = false;
  std::unique_ptr<PhysicsWorld> physics_;  // outlives world_: colliders leave it as they end
  World world_;  // last member: its objects go first when the player ends
};

}  // namespace engine

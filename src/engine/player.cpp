/*
 * Drives the running program frame by frame. Run and Step choose the time step and hand it to
 * Frame, which advances the clock, polls the display, runs the world's callbacks, presents, and
 * then handles destruction, settings and quitting. A quit request or caught signal is noticed at
 * the end of a frame, where QuitNow sets the flag that stops both loops. A process-wide pointer
 * names the current player, and a newly made one takes it over.
 */
#include "engine/player.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "engine/log.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

Player* g_current = nullptr;
// Set from the signal handler; only an atomic flag is safe there.
std::atomic<bool> g_quitSignal{false};
std::atomic<unsigned long long> g_nextSerial{1};

extern "C" void OnQuitSignal(int) { g_quitSignal.store(true); }

}  // namespace

// The parameter is moved from first, so the later initialisers and the body read options_. This
// relies on options_ being declared before the members built from it.
Player::Player(PlayerOptions options)
    : options_(std::move(options)),
      application_(options_.platform, options_.folders, options_.version),
      prefs_(options_.folders.persistent.empty() ? std::string("prefs.json")
                                                 : options_.folders.persistent + "/prefs.json"),
      serial_(g_nextSerial++) {
  if (g_current) platform_log::Write(LogLevel::Warning, "a second player replaces the running one");
  g_current = this;
  if (!options_.folders.persistent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options_.folders.persistent, ec);
  }
  if (options_.handleSignals) {
    // Clears a signal left over from an earlier player, which would otherwise end this one after
    // its first frame.
    g_quitSignal.store(false);
    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);
  }
  if (!options_.headless) display_ = OpenWindow(options_.title, options_.width, options_.height);
  // Must be read before the fallback below fills display_, or a headless display would count as a
  // window.
  hasWindow_ = display_ != nullptr;
  // Headless runs, and windowless machines, still draw frames (screenshots, tests).
  if (!display_) display_ = OpenHeadless(options_.width, options_.height);
}

Player::~Player() {
  if (options_.handleSignals) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  prefs_.Save();
  world_.FlushDestroyed();
  // A player that was replaced earlier must not clear the pointer to the newer one.
  if (g_current == this) g_current = nullptr;
}

Player* Player::Current() { return g_current; }

PhysicsWorld& Player::physics() {
  if (!physics_) physics_ = std::make_unique<PhysicsWorld>();
  return *physics_;
}

bool Player::SignalledToQuit() const { return options_.handleSignals && g_quitSignal.load(); }

void Player::Frame(float dt) {
  time_.frameCount += 1;
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.unscaledTime += dt;
  time_.time += time_.deltaTime;

  if (display_) display_->PollEvents(*this);
  input_.BeginFrame();

  // Scaled time is saved up and spent in whole fixed steps, and the rest carries over: with a step
  // of 0.02, a frame of 0.05 runs two steps and keeps 0.01. A short frame may run none.
  // fixedDeltaTime must be above zero for the loop to end.
  fixedAccumulator_ += time_.deltaTime;
  while (fixedAccumulator_ >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    world_.RunFixedUpdate();
    if (physics_) physics_->Step(time_.fixedDeltaTime);
  }
  world_.RunUpdate();
  world_.RunRoutines();
  world_.RunLateUpdate();
  lateFrame_.Run(time_.frameCount, time_.deltaTime);
  if (display_) display_->Present(*this);
  world_.FlushDestroyed();
  if (prefs_.dirty()) prefs_.Save();

  if (application_.quitRequested() || SignalledToQuit()) QuitNow();
}

bool Player::Step(int frames) {
  float dt = 1.0f / static_cast<float>(options_.targetFrameRate > 0 ? options_.targetFrameRate : 60);
  for (int i = 0; i < frames && !quitDone_; ++i) {
    // Here even the real-time clock moves by the simulated step, so its reading does not depend on
    // the machine's speed.
    time_.realtimeSinceStartup += dt;
    Frame(dt);
  }
  return !quitDone_;
}

int Player::Run() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const int fps = options_.targetFrameRate > 0 ? options_.targetFrameRate : 60;
  const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
  auto next = clock::now();
  auto last = clock::now();
  while (!quitDone_) {
    if (options_.maxFrames > 0 && time_.frameCount >= options_.maxFrames) {
      QuitNow();
      break;
    }
    auto now = clock::now();
    time_.realtimeSinceStartup = std::chrono::duration<double>(now - start).count();
    // Headless frames use the fixed simulated step so runs are repeatable; a
    // window uses the real frame time, bounded after stalls.
    float dt = 1.0f / fps;
    if (!options_.headless) dt = std::min(0.1f, std::chrono::duration<float>(now - last).count());
    last = now;
    Frame(dt);
    // No frame follows the last one: waiting out its period would only delay the exit.
    if (quitDone_ || (options_.maxFrames > 0 && time_.frameCount >= options_.maxFrames)) continue;
    if (!options_.unthrottled) {
      next += period;
      // After a late frame the schedule restarts from now; otherwise the missed periods would be
      // made up in a burst of frames without sleep.
      if (next < clock::now()) next = clock::now();
      std::this_thread::sleep_until(next);
    }
  }
  return 0;
}

void Player::SendFocus(bool focused) {
  application_.SetFocused(focused);
  world_.SendFocus(focused);
}

void Player::SendPause(bool paused) { world_.SendPause(paused); }

void Player::QuitNow() {
  if (quitDone_) return;
  // Set before the callbacks run, so a behaviour that calls QuitNow from its quit notice returns
  // at once instead of recursing.
  quitDone_ = true;
  world_.SendQuit();
  world_.FlushDestroyed();
  prefs_.Save();
}

}  // namespace engine

#pragma once
// Tells an operator what the boot waits for. Nothing in the boot times out
// (a prompt waits for the player), so a headless run that stops advancing
// says, every few seconds of frame time, which step it is in and what would
// move it on.
#include <string>
#include <utility>
#include <vector>

#include "app/event_manager.h"

#include "engine/component.h"

class BootWatch final : public engine::Behaviour {
 public:
  // Seconds of unscaled frame time between reminders (the setting "bootWaitLogSeconds").
  static constexpr int kDefaultIntervalSeconds = 10;

  const char* TypeName() const override { return "BootWatch"; }
  // Listens to the boot's events on the current bus; call after AppMgr.Start made it.
  void Watch(std::string contentServer);
  void Update() override;
  void OnDestroy() override;

 private:
  void WaitFor(std::string what);

  std::vector<std::pair<uint32_t, EventHandler>> listening_;
  std::string waitingFor_;
  double since_ = 0;
  double nextReminder_ = 0;
  double interval_ = kDefaultIntervalSeconds;
};

/*
 * Logs which step the boot is waiting for and repeats it while nothing moves. Watch registers one
 * listener per boot event; each event replaces the waiting text through WaitFor, which also
 * restarts the clock, and Update logs a reminder whenever the interval has passed. The table of
 * steps ties the events to the texts, and the empty text of the last step ends the reminders.
 */
#include "boot_watch.h"

#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/events.h"
#include "engine/player.h"
#include "util/log_utils.h"

namespace {

// Without a current player the time reads 0, so callers need no null check of their own.
double Now() {
  engine::Player* p = engine::Player::Current();
  return p ? p->time().unscaledTime : 0;
}

struct Step {
  uint32_t event;
  const char* next;  // what the boot waits for after the event; empty: done
};
// A prompt's event leaves the boot waiting for the answer the view would give.
constexpr Step kSteps[] = {
    {Events::UpdateFail, "RetryUpdate: the content server could not be read (see the update lines above)"},
    {Events::NetNotConnect, "the network or RetryUpdate"},
    {Events::RetryNotInWifi, "RetryWithoutWifi: the download over a carrier network was not confirmed"},
    {Events::NeedUpdateApp, "nothing: this application is too old for the content; the boot stops"},
    {Events::ResumeUpdate, "the content update"},
    {Events::StartApp, "the asset manifest"},
    {Events::ResourceMgrInited, "the scripts: Main, then AppMgr.OnGameInited() from the game"},
    {Events::AssetManifestError,
     "nothing: the asset manifest did not load (no packaged content in --streaming and none from the content "
     "server?); the boot stops"},
    {Events::GameInited, ""},
};

}  // namespace

void BootWatch::Watch(std::string contentServer) {
  interval_ = AppSettings::GetInt("bootWaitLogSeconds", kDefaultIntervalSeconds);
  // Zero or a negative setting would make a reminder due on every frame, so it falls back to the
  // default.
  if (interval_ < 1) interval_ = kDefaultIntervalSeconds;
  for (const Step& s : kSteps) {
    std::string next = s.next;
    EventHandler handler([this, next](const EventPtr&) { WaitFor(next); });
    AppMgr::EventManager()->AddListener(s.event, handler);
    // The handler is kept because OnDestroy needs it to unregister. It captures this object, so it
    // must not stay on the bus after the object is gone.
    listening_.emplace_back(s.event, handler);
  }
  WaitFor("the content update from " + contentServer);
}

void BootWatch::WaitFor(std::string what) {
  // A boot that has stopped says so at once.
  if (what.rfind("nothing: ", 0) == 0) LogUtils::LogError("boot: {0}", what.substr(9));
  waitingFor_ = std::move(what);
  since_ = Now();
  nextReminder_ = since_ + interval_;
}

void BootWatch::OnDestroy() {
  for (auto& [event, handler] : listening_) AppMgr::EventManager()->RemoveListener(event, handler);
  listening_.clear();
}

void BootWatch::Update() {
  if (waitingFor_.empty()) return;
  double now = Now();
  if (now < nextReminder_) return;
  // The next reminder counts from now, while the reported wait counts from the last event: with an
  // interval of 10, an event at 5 s gives reminders at about 15 s and 25 s that say 10 and 20.
  nextReminder_ = now + interval_;
  LogUtils::LogWarning("boot: still waiting after {0} s for {1}", static_cast<long long>(now - since_), waitingFor_);
}

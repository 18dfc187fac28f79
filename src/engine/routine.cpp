/*
 * Runs coroutines step by step: a co_await stores its wait in the coroutine's promise, and a
 * runner resumes the coroutine once that wait has ended. The await_transform overloads write the
 * wait fields, WaitIsOver checks them, against the current player's clock where time or frames
 * count, and Resume clears them before the body goes on. RoutineState owns the coroutine frame and
 * is shared by the runner and the handles given out, so both notice when the routine is stopped.
 */
#include "engine/routine.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/player.h"

namespace engine {

class RoutineState {
 public:
  explicit RoutineState(Routine::Handle h) : handle(h) {}
  ~RoutineState() {
    if (handle) handle.destroy();
  }
  bool finished() const { return !handle || handle.done(); }
  Routine::Handle handle;
  unsigned long long ranInPass = 0;  // the runner's pass that last resumed it
};

bool RoutineHandle::done() const { return !state_ || state_->finished(); }

void RoutineHandle::Stop() {
  if (state_ && state_->handle) {
    state_->handle.destroy();
    // Nulling the handle makes every copy report done and keeps the destructor from destroying the
    // frame again.
    state_->handle = nullptr;
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

// Frees the frame of a routine that was never started; release leaves h_ null for one that was.
Routine::~Routine() {
  if (h_) h_.destroy();
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight to learn its type; swallowing it here ends this routine
    // alone and lets the runner's pass go on.
    throw;
  } catch (const std::exception& e) {
    platform_log::Write(LogLevel::Error, std::string("routine failed: ") + e.what());
  } catch (...) {
    platform_log::Write(LogLevel::Error, "routine failed");
  }
}

namespace {
const Time* CurrentClock() {
  Player* p = Player::Current();
  return p ? &p->time() : nullptr;
}
}  // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) { return await_transform(WaitFrames{1}); }

std::suspend_always Routine::promise_type::await_transform(WaitFrames w) {
  const Time* t = CurrentClock();
  kind = WaitKind::Frames;
  // At frame 10, WaitFrames{3} gives 13; a count of 0 or less waits one frame, giving 11.
  untilFrame = (t ? t->frameCount : 0) + (w.frames < 1 ? 1 : w.frames);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  const Time* t = CurrentClock();
  kind = w.unscaled ? WaitKind::UnscaledTime : WaitKind::Time;
  untilTime = (t ? (w.unscaled ? t->unscaledTime : t->time) : 0) + w.seconds;
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
  kind = WaitKind::Predicate;
  predicate = std::move(w.predicate);
  return {};
}

Routine::WaitUnlessDone Routine::promise_type::await_transform(const AsyncOperation& op) {
  if (op.isDone()) return {true};
  kind = WaitKind::Operation;
  // Only the address is kept, so the operation must live until the wait ends.
  operation = &op;
  return {false};
}

Routine::WaitUnlessDone Routine::promise_type::await_transform(RoutineHandle h) {
  if (h.done()) return {true};
  kind = WaitKind::Child;
  child = h.state_;
  return {false};
}

namespace {

bool WaitIsOver(Routine::promise_type& p) {
  const Time* t = CurrentClock();
  switch (p.kind) {
    case Routine::WaitKind::None: return true;
    case Routine::WaitKind::Frames: return !t || t->frameCount >= p.untilFrame;
    case Routine::WaitKind::Time: return !t || t->time >= p.untilTime;
    case Routine::WaitKind::UnscaledTime: return !t || t->unscaledTime >= p.untilTime;
    case Routine::WaitKind::Predicate: return !p.predicate || p.predicate();
    case Routine::WaitKind::Operation: return !p.operation || p.operation->isDone();
    case Routine::WaitKind::Child: return !p.child || p.child->finished();
  }
  return true;
}

void Resume(RoutineState& s) {
  auto& p = s.handle.promise();
  // Cleared before resuming, since the body writes its next wait during resume; clearing
  // afterwards would erase it.
  p.kind = Routine::WaitKind::None;
  p.predicate = nullptr;
  p.operation = nullptr;
  p.child.reset();
  s.handle.resume();
}

}  // namespace

RoutineRunner::~RoutineRunner() { StopAll(); }

RoutineHandle RoutineRunner::Start(Routine routine) {
  auto state = std::make_shared<RoutineState>(routine.release());
  if (!state->handle) return RoutineHandle(state);
  routines_.push_back(state);
  Resume(*state);  // callers rely on the first step having run
  return RoutineHandle(state);
}

void RoutineRunner::Step() {
  if (stepping_) return;
  stepping_ = true;
  // Routines started during the pass wait for the next one; index loop because
  // a step may start new routines (which appends).
  ++pass_;
  size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    // A copy, since a step that starts routines may move the list's storage and leave a reference
    // dangling.
    std::shared_ptr<RoutineState> s = routines_[i];
    if (s->finished()) continue;
    if (!WaitIsOver(s->handle.promise())) continue;
    s->ranInPass = pass_;
    Resume(*s);
    // This loop still visits the routines after i, so only earlier ones need help: when a parent
    // at 0 waits for a child at 1 that now ends, the parent is resumed through this call with end
    // 1.
    if (s->finished()) ResumeWaitingFor(s.get(), std::min(i, routines_.size()));
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->finished(); });
  stepping_ = false;
}

void RoutineRunner::ResumeWaitingFor(const RoutineState* finished, size_t end) {
  for (size_t j = 0; j < end && j < routines_.size(); ++j) {
    std::shared_ptr<RoutineState> w = routines_[j];
    if (w->finished() || w->ranInPass == pass_) continue;
    const Routine::promise_type& p = w->handle.promise();
    if (p.kind != Routine::WaitKind::Child || p.child.get() != finished) continue;
    w->ranInPass = pass_;
    Resume(*w);
    if (w->finished()) ResumeWaitingFor(w.get(), j);
  }
}

void RoutineRunner::StopAll() {
  for (auto& s : routines_) {
    if (s->handle) {
      s->handle.destroy();
      s->handle = nullptr;
    }
  }
  routines_.clear();
}

}  // namespace engine

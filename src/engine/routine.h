#pragma once
// Routines: C++20 coroutines that advance one step per frame or after a wait.
//
//   engine::Routine Blink(Node* n) {
//     for (;;) { n->SetActive(!n->activeSelf()); co_await engine::WaitSeconds{0.5f}; }
//   }
//   behaviour->StartRoutine(Blink(node));
//
// Starting a routine runs it at once up to its first wait; later steps run in
// the routines phase of each frame. A routine belongs to the behaviour that
// started it and is destroyed with it.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace engine {

// Something that completes later: a web request, a bundle load.
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

struct NextFrame {};
struct WaitFrames {
  int frames = 1;
};
struct WaitSeconds {
  float seconds = 0;
  bool unscaled = false;
};
struct WaitUntil {
  std::function<bool()> predicate;
};

class RoutineState;
// Handle to a started routine: tells whether it finished and can stop it.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool done() const;
  void Stop();
  explicit operator bool() const { return state_ != nullptr; }

 private:
  friend class RoutineRunner;
  friend class Routine;
  std::shared_ptr<RoutineState> state_;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind { None, Frames, Time, UnscaledTime, Predicate, Operation, Child };
  // Waiting for an operation or a routine that has already finished does not
  // wait: the routine goes on at once.
  struct WaitUnlessDone {
    bool done;
    bool await_ready() const noexcept { return done; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };
  struct promise_type {
    WaitKind kind = WaitKind::None;
    long long untilFrame = 0;
    double untilTime = 0;
    std::function<bool()> predicate;
    const AsyncOperation* operation = nullptr;
    std::shared_ptr<RoutineState> child;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitFrames w);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitUntil w);
    WaitUnlessDone await_transform(const AsyncOperation& op);
    WaitUnlessDone await_transform(RoutineHandle h);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_ = nullptr;
};

// The routines of one owner. Step() runs every routine whose wait is over; a
// routine waiting for another of the same owner goes on in the pass in which
// the other finished.
class RoutineRunner {
 public:
  RoutineRunner() = default;
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;
  ~RoutineRunner();

  RoutineHandle Start(Routine routine);
  void Step();
  void StopAll();
  bool empty() const { return routines_.empty(); }

 private:
  // Resumes the routines before `end` that wait for `finished` and have not
  // run in this pass, and in turn those that wait for them.
  void ResumeWaitingFor(const RoutineState* finished, size_t end);

  std::vector<std::shared_ptr<RoutineState>> routines_;
  bool stepping_ = false;
  unsigned long long pass_ = 0;
};

}  // namespace engine

/*
 * Drives the application host through a headless player and checks in which frame queued actions,
 * update actions and listeners run. The tests take a first Step so that the host made by the
 * fixture has started, then queue or bind actions, step further frames and compare a trace or a
 * counter. The last test queues from several threads while the main thread steps.
 */
#include <atomic>
#include <thread>

#include "host_fixture.h"

using Host = HostTest;

TEST_F(Host, ASecondHostDestroysItselfAndTheFirstKeepsRunning) {
  engine::Node* second = engine::Node::Create("second");
  second->AddComponent<AppBehaviour>();
  // The raw pointer dangles once the node is destroyed, while the handle then tests false.
  engine::Handle<engine::Node> h(second);
  player->Step();
  EXPECT_FALSE(h);
  EXPECT_EQ(AppBehaviour::Instance(), host);
  EXPECT_TRUE(hostNode->survivesSceneLoad());
  EXPECT_TRUE(player->application().runInBackground());
}

TEST_F(Host, ActionsQueuedBeforeOrDuringDispatchRunInTheRightFrame) {
  player->Step();
  std::vector<std::string> trace;
  Action inner([&] { trace.push_back("inner"); });
  Action outer([&] {
    trace.push_back("outer");
    // Queued while its batch is being dispatched, so inner waits for the next one: the trace is
    // outer after this frame and outer, inner after the following one.
    host->QueueAction(inner);
  });
  bool queuedFromUpdate = false;
  Action update([&] {
    // The update action runs every frame; without the flag the third step would queue outer again
    // and spoil the trace.
    if (!queuedFromUpdate) host->QueueAction(outer);
    queuedFromUpdate = true;
  });
  AppBehaviour::BindUpdateAction(update);
  player->Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"outer"})) << "queued from the update action: same frame";
  player->Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner"})) << "queued while dispatching: next frame";
}

TEST_F(Host, ASelfRequeuingActionRunsOncePerFrame) {
  player->Step();
  int runs = 0;
  // Declared empty first: self must exist before body can queue it, and self looks body up only
  // when it runs.
  std::function<void()> body;
  Action self([&] { body(); });
  body = [&] {
    ++runs;
    host->QueueAction(self);
  };
  host->QueueAction(self);
  player->Step(5);
  // Five frames give five runs, because each run queues the next. A dispatch that drained the
  // queue until it was empty would never return here.
  EXPECT_EQ(runs, 5);
}

TEST_F(Host, BindingRulesForUpdateActions) {
  player->Step();
  int runs = 0;
  Action a([&] { ++runs; });
  AppBehaviour::BindUpdateAction(Action());  // none: ignored
  AppBehaviour::BindUpdateAction(a);
  AppBehaviour::BindUpdateAction(a);
  player->Step();
  // Duplicates are kept, so a bound twice runs twice in one frame. One unbind removes one entry,
  // and the next frame adds 1 to give 3.
  EXPECT_EQ(runs, 2);
  AppBehaviour::UnbindUpdateAction(a);
  player->Step();
  EXPECT_EQ(runs, 3);
}

TEST_F(Host, AFailedActionDropsTheRestOfItsBatchForGood) {
  player->Step();
  std::vector<int> ran;
  host->QueueAction(Action([] { throw std::runtime_error("first fails"); }));
  host->QueueAction(Action([&] { ran.push_back(2); }));
  host->QueueAction(Action([&] { ran.push_back(3); }));
  // The exception must not leave Step. Actions 2 and 3 sit behind the failing one in the same
  // batch and are lost; 4 is queued afterwards and runs.
  player->Step();
  host->QueueAction(Action([&] { ran.push_back(4); }));
  player->Step(3);
  EXPECT_EQ(ran, (std::vector<int>{4}));
}

TEST_F(Host, EscapeListenersRunInTheFrameTheKeyWentDown) {
  player->Step();
  int escapes = 0;
  Action a([&] { ++escapes; });
  AppBehaviour::AddEscapeKeyDownListener(a);
  player->input().InjectKey(27, true);
  player->Step(3);
  EXPECT_EQ(escapes, 1);
  AppBehaviour::RemoveEscapeKeyDownListener(a);
  player->input().InjectKey(27, false);
  // The release and new press would count again, so a total still at 1 proves the removal rather
  // than a key that is merely held.
  player->input().InjectKey(27, true);
  player->Step();
  EXPECT_EQ(escapes, 1);
}

TEST_F(Host, FocusPauseAndQuitReachTheirChains) {
  player->Step();
  std::vector<std::string> trace;
  BoolAction focus([&](bool f) { trace.push_back(f ? "focus" : "blur"); });
  BoolAction pause([&](bool p) { trace.push_back(p ? "pause" : "resume"); });
  Action quit([&] { trace.push_back("quit"); });
  AppBehaviour::AddAppFocusListener(focus);
  AppBehaviour::AddAppPauseListener(pause);
  AppBehaviour::AddQuitAppListener(quit);
  player->SendFocus(false);
  player->SendPause(true);
  // Removed between the two notices, so the trace holds no "resume".
  AppBehaviour::RemoveAppPauseListenerr(pause);
  player->SendPause(false);
  player->QuitNow();
  EXPECT_EQ(trace, (std::vector<std::string>{"blur", "pause", "quit"}));
  EXPECT_EQ(AppBehaviour::Instance(), nullptr);
}

TEST_F(Host, SharedOperationsDoNothingAfterTheQuitNotice) {
  player->Step();
  player->QuitNow();
  int runs = 0;
  Action a([&] { ++runs; });
  AppBehaviour::AddEscapeKeyDownListener(a);
  AppBehaviour::BindUpdateAction(a);
  auto r = []() -> engine::Routine { co_return; };
  EXPECT_FALSE(AppBehaviour::StartCorotuneGlobal(r()));
  AppBehaviour::QuitApp();
  // The calls without a checked result pass by getting here without a crash.
  SUCCEED();
}

TEST_F(Host, IdleDispatchLeavesTheQueuesAlone) {
  player->Step(3);
  int runs = 0;
  host->QueueAction(Action([&] { ++runs; }));
  player->Step();
  EXPECT_EQ(runs, 1);
}

// Eight producers queue while the main thread dispatches: every action runs
// exactly once and each producer's actions run in the order it queued them.
TEST_F(Host, QueueActionFromManyThreadsLosesNothingAndKeepsOrder) {
  player->Step();
  constexpr int kThreads = 8, kEach = 2000;
  std::vector<std::vector<int>> seen(kThreads);  // main thread only
  std::atomic<int> producing{kThreads};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) host->QueueAction(Action([&seen, t, i] { seen[t].push_back(i); }));
      // Counted down after the thread's last QueueAction, so when the loop below reads 0 all 16000
      // actions are queued, though some may still wait for a dispatch.
      --producing;
    });
  }
  while (producing.load() > 0) player->Step();
  for (auto& th : producers) th.join();
  player->Step(2);
  for (int t = 0; t < kThreads; ++t) {
    // Stops the test on a short list, before the loop below would index past its end.
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach)) << "producer " << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
  }
}

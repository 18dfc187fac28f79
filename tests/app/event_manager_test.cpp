#include <gtest/gtest.h>

#include <thread>

#include "app/event_manager.h"
#include "app/events.h"
#include "support/log_capture.h"

using engine::LogLevel;
using testing_support::LogCapture;

namespace {

constexpr uint32_t kA = 11, kB = 22;

EventPtr Simple(uint32_t id) { return std::make_shared<SimpleEventData>(id, 0.0); }

// Records the ids it receives.
struct Sink {
  std::vector<uint32_t> ids;
  EventHandler handler{[this](const EventPtr& e) { ids.push_back(e->GetEventType()); }};
};

}  // namespace

TEST(EventManager, QueueingWithoutAListenerDropsTheEventForGood) {
  LogCapture log;
  EventManager bus;
  EXPECT_FALSE(bus.QueueEvent(Simple(kA)));
  EXPECT_EQ(log.Count(LogLevel::Error, "SkipEvent No One is listening this Event:11"), 1);
  Sink sink;
  bus.AddListener(kA, sink.handler);
  EXPECT_TRUE(bus.Update(0));
  EXPECT_TRUE(sink.ids.empty());
}

TEST(EventManager, RepeatsAreRefusedByIdentityNotByEquality) {
  LogCapture log;
  EventManager bus;
  int calls = 0;
  auto fn = [&](const EventPtr&) { ++calls; };
  EventHandler h(fn);
  EXPECT_TRUE(bus.AddListener(kA, h));
  EXPECT_FALSE(bus.AddListener(kA, h));
  EXPECT_EQ(log.Count(LogLevel::Warning, "AddListener-Repeat Event Handler On Event:11,Handler:"), 1);
  // Two separately made handlers for the same function and target are equal
  // but are distinct objects: both are added and both run.
  struct Obj {
    int n = 0;
    void On(const EventPtr&) { ++n; }
  } obj;
  auto m1 = EventHandler::Bind<&Obj::On>(&obj);
  auto m2 = EventHandler::Bind<&Obj::On>(&obj);
  EXPECT_TRUE(bus.AddListener(kB, m1));
  EXPECT_TRUE(bus.AddListener(kB, m2));
  bus.TriggerEvent(Simple(kB));
  EXPECT_EQ(obj.n, 2);
  // Removal goes by equality: a third equal handler removes one entry.
  auto m3 = EventHandler::Bind<&Obj::On>(&obj);
  EXPECT_TRUE(bus.RemoveListener(kB, m3));
  bus.TriggerEvent(Simple(kB));
  EXPECT_EQ(obj.n, 3);
}

TEST(EventManager, RemoveListenerResults) {
  LogCapture log;
  EventManager bus;
  Sink sink, other;
  EXPECT_FALSE(bus.RemoveListener(kA, sink.handler));
  EXPECT_EQ(log.Count(LogLevel::Warning, "RemoveListener-No this Event:11"), 1);
  bus.AddListener(kA, sink.handler);
  EXPECT_TRUE(bus.RemoveListener(kA, other.handler)) << "a known id answers true even without a match";
  EXPECT_TRUE(bus.RemoveListener(kA, sink.handler));
  EXPECT_FALSE(bus.EventHaveListener(kA));
}

TEST(EventManager, TriggerResultsAndLogs) {
  LogCapture log;
  EventManager bus;
  EXPECT_FALSE(bus.TriggerEvent(nullptr));
  EXPECT_FALSE(bus.QueueEvent(nullptr));
  EXPECT_EQ(log.Count(LogLevel::Error, "Invalid event in TriggerEvent()"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Invalid event in QueueEvent()"), 1);
  EXPECT_FALSE(bus.TriggerEvent(Simple(Events::ApplicationQuit)));
  EXPECT_EQ(log.Count(LogLevel::Info, "TriggerEvent-No One is listening this Event:775941540"), 1);
}

TEST(EventManager, AListenerRemovedBeforeThePumpMeansASilentDrop) {
  LogCapture log;
  EventManager bus;
  Sink sink;
  bus.AddListener(kA, sink.handler);
  EXPECT_TRUE(bus.QueueEvent(Simple(kA)));
  bus.RemoveListener(kA, sink.handler);
  log.Clear();
  EXPECT_TRUE(bus.Update(0));
  EXPECT_TRUE(sink.ids.empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST(EventManager, ABudgetOverrunDelaysButNeverReordersOrLoses) {
  EventManager bus;
  std::vector<std::string> order;
  EventHandler slow([&](const EventPtr& e) {
    size_t n = static_cast<const ErrorEvent&>(*e).Msg.size();
    order.push_back(std::to_string(n));
    // Only the second event is slow, so the budget runs out right after it
    // however loaded the machine is.
    if (n == 2) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  });
  EventHandler fast([&](const EventPtr&) { order.push_back("late"); });
  bus.AddListener(kA, slow);
  bus.AddListener(kB, fast);
  for (int i = 1; i <= 3; ++i) bus.QueueEvent(std::make_shared<ErrorEvent>(std::string(i, 'x'), kA));
  EXPECT_FALSE(bus.Update(20));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2"}));
  bus.QueueEvent(Simple(kB));
  EXPECT_TRUE(bus.Update(20));
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "3", "late"}));
}

// After the last waiting event the answer is true however long it took.
TEST(EventManager, TheLastWaitingEventEndsTheUpdateWithinBudget) {
  EventManager bus;
  EventHandler slow([](const EventPtr&) { std::this_thread::sleep_for(std::chrono::milliseconds(25)); });
  bus.AddListener(kA, slow);
  bus.QueueEvent(Simple(kA));
  EXPECT_TRUE(bus.Update(20));
}

// A listener added while its event is delivered runs from the next delivery
// on. The chain has room (three entries, capacity four), so the add takes
// the bus's cheap path.
TEST(EventManager, AListenerAddedDuringDeliveryRunsFromTheNextOne) {
  EventManager bus;
  Sink sink;
  EventHandler adder([&](const EventPtr&) { bus.AddListener(kA, sink.handler); });
  bus.AddListener(kA, adder);
  for (int i = 0; i < 2; ++i) bus.AddListener(kA, EventHandler([](const EventPtr&) {}));
  bus.TriggerEvent(Simple(kA));
  EXPECT_TRUE(sink.ids.empty());
  bus.TriggerEvent(Simple(kA));
  EXPECT_EQ(sink.ids, (std::vector<uint32_t>{kA}));
}

// A handler that pumps the bus itself: the inner pump swaps the queues and
// empties the one being delivered, so the outer pump stops; nothing is
// delivered twice and nothing is read after it is gone.
TEST(EventManager, AHandlerPumpingTheBusTakesOverTheDelivery) {
  EventManager bus;
  Sink sink;
  EventHandler pump([&](const EventPtr& e) {
    sink.ids.push_back(e->GetEventType());
    if (sink.ids.size() == 1) {
      bus.QueueEvent(Simple(kB));
      bus.Update(0);
    }
  });
  bus.AddListener(kA, pump);
  bus.AddListener(kB, sink.handler);
  bus.QueueEvent(Simple(kA));
  bus.QueueEvent(Simple(kA));
  EXPECT_TRUE(bus.Update(20));
  EXPECT_EQ(sink.ids, (std::vector<uint32_t>{kA, kB}));
  EXPECT_TRUE(bus.Update(20));
  EXPECT_EQ(sink.ids.size(), 2u);
}

TEST(EventManager, EventsQueuedByAHandlerWaitForTheNextUpdate) {
  EventManager bus;
  int seen = 0;
  EventHandler h([&](const EventPtr&) {
    ++seen;
    bus.QueueEvent(Simple(kA));
  });
  bus.AddListener(kA, h);
  bus.QueueEvent(Simple(kA));
  EXPECT_TRUE(bus.Update(0));
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(bus.Update(0));
  EXPECT_EQ(seen, 2);
}

TEST(EventManager, AbortRemovesFromTheActiveQueue) {
  struct Case {
    bool allOfType;
    std::vector<uint32_t> delivered;
  };
  for (const Case& c : {Case{false, {kB, kA}}, Case{true, {kB}}}) {
    EventManager bus;
    Sink sink;
    bus.AddListener(kA, sink.handler);
    bus.AddListener(kB, sink.handler);
    bus.QueueEvent(Simple(kA));
    bus.QueueEvent(Simple(kB));
    bus.QueueEvent(Simple(kA));
    EXPECT_TRUE(bus.AbortEvent(kA, c.allOfType));
    bus.Update(0);
    EXPECT_EQ(sink.ids, c.delivered) << "allOfType=" << c.allOfType;
  }
  EventManager bus;
  EXPECT_FALSE(bus.AbortEvent(kA, true)) << "no listener";
}

TEST(EventManager, AFailingHandlerEndsTheUpdateAndItsRestIsNeverDelivered) {
  EventManager bus;
  Sink sink;
  bool fail = true;
  EventHandler thrower([&](const EventPtr&) {
    if (fail) throw std::runtime_error("handler failed");
  });
  bus.AddListener(kA, thrower);
  bus.AddListener(kB, sink.handler);
  bus.QueueEvent(Simple(kA));
  bus.QueueEvent(Simple(kB));
  EXPECT_THROW(bus.Update(0), std::runtime_error);
  fail = false;
  bus.QueueEvent(Simple(kA));
  bus.Update(0);
  EXPECT_TRUE(sink.ids.empty());
}

TEST(EventData, NamesAndCopies) {
  SimpleEventData s(Events::StartApp, 12.5);
  EXPECT_EQ(s.GetEventName(), "SimpleEvent_Type:3275807452");
  auto copy = s.DeepCopy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetEventType(), Events::StartApp);
  EXPECT_EQ(copy->GetTimeStamp(), 0.0);
  ErrorEvent err("m", Events::UpdateFail);
  EXPECT_EQ(err.DeepCopy(), nullptr);
  EXPECT_EQ(err.GetEventName(), "NullEvent");
  ProgressEvent prog(1, 2, Events::UpdateProgress);
  EXPECT_GT(prog.GetTimeStamp(), 1.6e9);
  EXPECT_EQ(DoScriptEvent("x").GetEventType(), Events::DoScript);
}

#include <gtest/gtest.h>

#include <time.h>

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
  // The id queued last is remembered, but its emptied chain refuses new events.
  EXPECT_FALSE(bus.QueueEvent(Simple(kA)));
  EXPECT_EQ(log.Count(LogLevel::Error, "SkipEvent No One is listening this Event:11"), 1);
  log.Clear();
  EXPECT_TRUE(bus.Update(0));
  EXPECT_TRUE(sink.ids.empty());
  EXPECT_TRUE(log.lines().empty());
}

// The budget's clock, driven by the handlers: each advances it by the
// milliseconds it "takes". A plain function, as the bus calls its clock.
timespec g_fakeNow{};
int FakeClock(clockid_t, timespec* ts) {
  *ts = g_fakeNow;
  return 0;
}
void Advance(int millis) {
  int64_t ns = int64_t(g_fakeNow.tv_sec) * 1000000000 + g_fakeNow.tv_nsec + int64_t(millis) * 1000000;
  g_fakeNow = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// Events of kA carry in their message how long their handler takes. The
// clock starts away from a whole second, so deadlines cross one.
TEST(EventManager, TheBudgetStopsAfterTheFirstEventEndingPastItAndKeepsTheRestInOrder) {
  struct Case {
    const char* what;
    int64_t budget;
    std::vector<int> millis;         // the queued events' handler times
    std::vector<int> firstDelivered;  // indices delivered by the first pump
    bool firstResult;
  };
  const Case cases[] = {
      {"15 ms handlers against 20 ms: two, then the third", 20, {15, 15, 15}, {0, 1}, false},
      {"one handler longer than the whole budget stops the pump after it", 20, {25, 1, 1}, {0}, false},
      {"19 ms in all stays within 20", 20, {5, 5, 9, 0}, {0, 1, 2, 3}, true},
      {"the last waiting event may end past the budget", 20, {1, 30}, {0, 1}, true},
      {"a single waiting event, however long", 20, {40}, {0}, true},
      {"no budget: everything, however long", 0, {15, 15, 15}, {0, 1, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_fakeNow = {1000, 993000000};
    EventManager bus(&FakeClock);
    std::vector<std::string> order;
    EventHandler timed([&](const EventPtr& e) {
      const std::string& msg = static_cast<const ErrorEvent&>(*e).Msg;
      order.push_back(msg);
      Advance(c.millis[std::stoul(msg)]);
    });
    EventHandler late([&](const EventPtr&) { order.push_back("late"); });
    bus.AddListener(kA, timed);
    bus.AddListener(kB, late);
    for (size_t i = 0; i < c.millis.size(); ++i) bus.QueueEvent(std::make_shared<ErrorEvent>(std::to_string(i), kA));
    EXPECT_EQ(bus.Update(c.budget), c.firstResult);
    std::vector<std::string> expected;
    for (int i : c.firstDelivered) expected.push_back(std::to_string(i));
    EXPECT_EQ(order, expected);
    // What is left goes first in the next pump, before what was queued since.
    bus.QueueEvent(Simple(kB));
    EXPECT_TRUE(bus.Update(0));
    for (size_t i = c.firstDelivered.size(); i < c.millis.size(); ++i) expected.push_back(std::to_string(i));
    expected.push_back("late");
    EXPECT_EQ(order, expected);
  }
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

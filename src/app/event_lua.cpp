// The event bus as scripts see it: the `Events` ids, the payload classes and
// the bus's operations, with Lua functions as listeners.
#include "app/event_lua.h"

#include <stdexcept>

#include "app/event_manager.h"
#include "app/events.h"
#include "lua/class_builder.h"

namespace {

// A listener made from a Lua function. The same function is the same handler
// object (adding it twice is refused as a repeat) and equal to itself
// (removing it finds it). A listener that raises ends the invocation, and the
// error reaches whoever triggered or pumped the event.
struct ScriptListener {
  // Built by Stack<ScriptListener>::Get and handed to the bus as it is; its key, not its address,
  // identifies the Lua function.
  EventHandler handler;
};

// std::function needs a copyable target, so the reference is shared: copies of this call all hold
// the one FunctionRef instead of each making its own.
struct ScriptListenerCall {
  std::shared_ptr<lua::FunctionRef> fn;
  void operator()(const EventPtr& event) const {
    std::string error;
    // Keeps only the first line of the Lua error, so a traceback below it is dropped; with no
    // newline, find gives npos and substr keeps the whole text.
    if (!fn->TryCall(error, event)) throw std::runtime_error("event listener failed: " + error.substr(0, error.find('\n')));
  }
};

}  // namespace

namespace lua {

template <>
struct Stack<ScriptListener> {
  using Holder = ScriptListener;
  static constexpr bool kOptional = false;
  // A listener travels from Lua to C++ only; pushing one back gives nil.
  static void Push(lua_State* L, const ScriptListener&) { lua_pushnil(L); }
  // Turns the argument at idx into a handler. Anything but a function returns false and leaves h
  // untouched, so nil and callable tables are not accepted as listeners.
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_type(L, idx) != LUA_TFUNCTION) return false;
    auto fn = std::make_shared<FunctionRef>(L, idx);
    // Read the key before fn is moved into the call below; after the move the pointer is null.
    engine::DelegateKey key = fn->key();
    // IdentityIsKey goes with the key taken from the function. Each call from a script builds a
    // new handler here, so RemoveListener can match an earlier AddListener only through that key.
    h.handler = EventHandler(std::function<void(const EventPtr&)>(ScriptListenerCall{std::move(fn)}), key,
                             engine::IdentityIsKey{});
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "function"; }
};

}  // namespace lua

namespace {

// Each base is registered ahead of the classes that name it: IEventData, then EventData, then the
// four payloads derived from it. A new payload belongs after its base.
void RegisterPayloads(lua::State& s) {
  lua::ClassBuilder<IEventData>(s, "IEventData")
      .Function("DeepCopy", &IEventData::DeepCopy)
      .Function("GetEventType", &IEventData::GetEventType)
      .Function("GetTimeStamp", &IEventData::GetTimeStamp)
      .Function("GetEventName", &IEventData::GetEventName);
  lua::ClassBuilder<EventData>(s, "EventData")
      .BaseClass<IEventData>()
      .New([](uint32_t type, std::optional<double> timeStamp) {
        // A script that leaves out the time stamp gets 0.0, not the current time; QueueSimpleEvent
        // is the call that stamps an event with the clock.
        return std::make_shared<EventData>(type, timeStamp.value_or(0.0));
      });
  lua::ClassBuilder<SimpleEventData>(s, "SimpleEventData")
      .BaseClass<EventData>()
      .New([](uint32_t type, std::optional<double> timeStamp) {
        return std::make_shared<SimpleEventData>(type, timeStamp.value_or(0.0));
      });
  lua::ClassBuilder<ErrorEvent>(s, "ErrorEvent")
      .BaseClass<EventData>()
      .Constructor<std::string, uint32_t>()
      .Variable("Msg", &ErrorEvent::Msg);
  lua::ClassBuilder<ProgressEvent>(s, "ProgressEvent")
      .BaseClass<EventData>()
      .Constructor<int32_t, int32_t, uint32_t>()
      .Variable("CurCnt", &ProgressEvent::CurCnt)
      .Variable("TotalCnt", &ProgressEvent::TotalCnt);
  lua::ClassBuilder<DoScriptEvent>(s, "DoScriptEvent")
      .BaseClass<EventData>()
      .Constructor<std::string>()
      .Variable("ScriptChunk", &DoScriptEvent::ScriptChunk);
}

void RegisterIds(lua::State& s) {
  lua::StaticLibraryBuilder b(s, "Events");
  // Walks the same list that defines the C++ constants, so a new id reaches scripts without a
  // change here.
  for (const Events::Named& e : Events::kAll) b.Constant(e.name, e.id);
}

// The listener operations are wrapped in lambdas because the bus takes an EventHandler, while the
// script argument arrives as a ScriptListener.
void RegisterBus(lua::State& s) {
  lua::ClassBuilder<IEventMgr>(s, "EventManager")
      .Method("AddListener",
              [](IEventMgr& bus, uint32_t id, ScriptListener l) { return bus.AddListener(id, l.handler); })
      .Method("RemoveListener",
              [](IEventMgr& bus, uint32_t id, ScriptListener l) { return bus.RemoveListener(id, l.handler); })
      .Function("TriggerEvent", &IEventMgr::TriggerEvent)
      .Function("QueueEvent", &IEventMgr::QueueEvent)
      .Function("QueueSimpleEvent", &IEventMgr::QueueSimpleEvent)
      .Function("AbortEvent", &IEventMgr::AbortEvent)
      .Function("Update", &IEventMgr::Update)
      .Method("EventHaveListener",
              [](IEventMgr& bus, uint32_t id) {
                // EventHaveListener belongs to EventManager, not to the IEventMgr interface, hence
                // the cast; a bus of another class answers false.
                auto* manager = dynamic_cast<EventManager*>(&bus);
                return manager && manager->EventHaveListener(id);
              })
      .LuaOwns(false);
}

}  // namespace

void RegisterEventClasses(lua::State& state) {
  RegisterIds(state);
  RegisterPayloads(state);
  RegisterBus(state);
}

#pragma once
// Per-state bookkeeping of the binding, reachable from any lua_State* of the
// state (threads included) through the Lua registry.
#include <lua.hpp>

#include <deque>
#include <memory>
#include <memory_resource>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "lua/class_info.h"
#include "lua/registry.h"

namespace lua {

class FileLoader;

// Shared with delegates and loopers: L is null once the state is closed, so
// late calls become no-ops instead of touching a freed state.
struct StateData;
struct NumberGetter;
struct Life {
  lua_State* L = nullptr;
  StateData* data = nullptr;
};

struct StateData {
  explicit StateData(lua_State* L) : registry(&store, L) {}
  StateData(const StateData&) = delete;
  StateData& operator=(const StateData&) = delete;

  std::shared_ptr<Life> life = std::make_shared<Life>();
  // What the registrations keep for as long as the state lives (names, the
  // callables of bound functions, the records), freed at once with it.
  std::pmr::monotonic_buffer_resource store{64 * 1024};
  std::deque<ClassInfo> classes;  // every class and static table
  std::unordered_map<const void*, ClassInfo*> byTag;
  std::vector<const ClassInfo*> byNumber;  // TypeNumber<T>() → class, for pushes
  std::unordered_map<std::type_index, ClassInfo*> byType;
  std::unordered_map<std::string, ClassInfo*> libraries;  // static tables by path
  Registry registry;
  FileLoader* loader = nullptr;
  engine::Handle<engine::Behaviour> routineOwner;
  int tracebackRef = LUA_NOREF;  // message handler for protected calls
  int eqRef = LUA_NOREF;         // the one __eq closure (5.1 needs the same metamethod)
  int toStringRef = LUA_NOREF;   // the __tostring and __gc of every class's instances
  int gcRef = LUA_NOREF;
  int cacheRef = LUA_NOREF;      // weak-valued: object identity → box
  int functionsRef = LUA_NOREF;  // weak-valued: function address → function
  int fnBoxMetaRef = LUA_NOREF;  // metatable of stored callables
  // Makers of the __index/__newindex functions of classes with properties,
  // written in Lua so the JIT inlines the lookup (see binding.cpp).
  int instanceIndexMakerRef = LUA_NOREF;
  int instanceNewIndexMakerRef = LUA_NOREF;
  int staticIndexMakerRef = LUA_NOREF;
  int numberGetterMakerRef = LUA_NOREF;
  // Number getters called through the FFI (see NumberGetter), by number; the
  // FFI's pointers to the one C entry and to this data, the function raising
  // a getter's error, and that error, kept from the getter's return until it
  // is raised.
  std::vector<NumberGetter*> numberGetters;
  int numberCallRef = LUA_NOREF;
  int numberStateRef = LUA_NOREF;
  int numberFailedRef = LUA_NOREF;
  bool getterFailed = false;
  std::string getterError;
};

StateData* Data(lua_State* L);
// Makes `data` reachable from L and creates its shared tables.
void AttachData(lua_State* L, StateData* data);
const ClassInfo* FindClass(const StateData* d, const void* tag);
const ClassInfo* FindClassByType(const StateData* d, std::type_index type);
inline const ClassInfo* FindClass(lua_State* L, const void* tag) { return FindClass(Data(L), tag); }
template <class T>
const ClassInfo* FindClassOf(const StateData* d) {
  size_t n = static_cast<size_t>(TypeNumber<std::remove_cv_t<T>>());
  return n < d->byNumber.size() ? d->byNumber[n] : nullptr;
}

// Pushes the box for an engine object (reusing a live box of the same object).
void PushHandle(lua_State* L, const StateData* d, const ClassInfo* cls, engine::ObjectRef ref);
// Pushes a box for a shell object; `ptr` is the object as cls's type. A box
// of a class that Lua does not own holds a weak reference, unless `copy`
// (a fresh copy that only Lua refers to).
void PushShared(lua_State* L, const StateData* d, const ClassInfo* cls, std::shared_ptr<void> owner, void* ptr,
                bool copy = false);
// Pushes the message handler used by every protected call (adds a traceback).
void PushTraceback(lua_State* L);
// Pushes luaL_where(1) + text and returns the index marker for lua_error.
void PushErrorText(lua_State* L, const std::string& text);

}  // namespace lua

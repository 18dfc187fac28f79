#pragma once
// lua::State owns one Lua state with the standard libraries, the binding's
// bookkeeping and the bundle file loader's searcher. Every call into Lua made
// through it is protected: errors are logged (file, line, traceback) and
// returned as results, never thrown.
#include <lua.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lua/registry.h"
#include "lua/result.h"
#include "lua/stack.h"
#include "lua/state_data.h"

namespace engine {
class Behaviour;
}

namespace lua {

class FileLoader;

// A registry reference to any Lua value; released with the object, a no-op
// once the state is closed.
class Ref {
 public:
  Ref() = default;
  Ref(lua_State* L, int idx);
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept;
  Ref& operator=(Ref&& o) noexcept;
  ~Ref();

  bool valid() const { return life_ && life_->L && ref_ != LUA_NOREF; }
  // The Lua type of the value (LUA_TNIL when invalid).
  int type() const;
  // Pushes the value (nil when invalid).
  void Push(lua_State* L) const;
  // Calls value[name](value) when value is a table with such a function.
  Result CallMethod(const std::string& name) const;

 private:
  void Release();
  std::shared_ptr<Life> life_;
  int ref_ = LUA_NOREF;
};

// Any Lua value as an argument (nil included) or a result.
template <>
struct Stack<Ref> {
  using Holder = Ref;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const Ref& r) { r.Push(L); }
  static bool Get(lua_State* L, int idx, Ref& h) {
    h = Ref(L, idx);
    return true;
  }
  static Ref& Pass(Ref& h) { return h; }
  static std::string Name(lua_State*) { return "any"; }
};

class State {
 public:
  // `loader` (may be null) serves require and DoFile; it must outlive the state.
  explicit State(FileLoader* loader = nullptr);
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  lua_State* L() const { return L_; }
  Registry& registry() { return data_->registry; }
  std::shared_ptr<Life> life() const { return data_->life; }
  // The binding's own start-up: loads the routine helpers (see docs/lua-binding.md).
  Result Start();
  // Closes the Lua state; delegates and loopers bound to it become no-ops.
  void Close();

  Result DoString(std::string_view code, const std::string& chunkName = "=chunk");
  // Runs a file read by the file loader ("Main.lua", "game/ui/login.lua").
  Result DoFile(const std::string& fileName);
  // Calls the global function `name` with the arguments; results are dropped.
  // Nothing happens when the global is not a function.
  template <class... A>
  Result CallGlobal(const char* name, const A&... args) {
    lua_getglobal(L_, name);
    if (lua_type(L_, -1) != LUA_TFUNCTION) {
      lua_pop(L_, 1);
      return Result::Ok();
    }
    (Stack<std::remove_cvref_t<A>>::Push(L_, args), ...);
    return Call(static_cast<int>(sizeof...(A)), 0);
  }
  bool HasGlobalFunction(const char* name) const;
  // require(name); the module's value is returned as a reference.
  std::optional<Ref> Require(const std::string& module, Result* error = nullptr);

  // Calls the function below `nargs` arguments on the stack, protected; on
  // success leaves `nresults` results, on failure leaves nothing.
  Result Call(int nargs, int nresults);

  // The behaviour that owns routines that scripts start (see routines.h).
  void SetRoutineOwner(engine::Behaviour* owner);

 private:
  lua_State* L_ = nullptr;
  std::unique_ptr<StateData> data_;
};

// True for nil, none and handles of destroyed objects (EngineObjExtention.IsNull).
bool IsNullObject(lua_State* L, int idx);

}  // namespace lua

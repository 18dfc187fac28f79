#pragma once
// Lua functions held by C++: delegates and std::function made from a Lua
// function, and C++ callables pushed into Lua.
//
// A FunctionRef keeps the function alive through a registry reference, which
// it releases when the last delegate copy goes; once the state is closed both
// calling and releasing do nothing. Calls are protected: an error is logged
// with its traceback and the call returns a default value. Like the state,
// these are main-thread objects: other threads hand work over through the
// main-thread queue instead of calling or dropping Lua delegates.
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>

#include "engine/delegate.h"
#include "lua/call.h"
#include "lua/stack.h"

namespace lua {

class FunctionRef {
 public:
  // References the function at idx of L.
  FunctionRef(lua_State* L, int idx);
  FunctionRef(const FunctionRef&) = delete;
  FunctionRef& operator=(const FunctionRef&) = delete;
  ~FunctionRef();

  // Equality key: the same Lua function in the same state gives the same key.
  engine::DelegateKey key() const { return {life_.get(), identity_}; }
  bool alive() const { return life_->L != nullptr; }
  // Pushes the function (state must be alive).
  void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

  // Calls with the arguments and no result; false with the error text (also
  // logged, with its traceback) when the call fails or the state is gone.
  template <class... A>
  bool TryCall(std::string& error, const A&... args) const {
    lua_State* L = life_->L;
    if (!L) {
      error = "the Lua state is closed";
      return false;
    }
    constexpr int nargs = static_cast<int>(sizeof...(A));
    lua_rawgeti(L, LUA_REGISTRYINDEX, life_->data->tracebackRef);
    Push(L);
    (PushWith<std::remove_cvref_t<A>>(L, life_->data, args), ...);
    bool ok = Protected(L, nargs, 0, -(nargs + 2), &error);
    lua_pop(L, 1);  // the handler
    return ok;
  }

  // Calls with the arguments; returns the result converted to R, or R{} when
  // the state is gone, the call fails or the result does not convert.
  template <class R, class... A>
  R Call(const A&... args) const {
    lua_State* L = life_->L;
    if (!L) return R();
    constexpr int nargs = static_cast<int>(sizeof...(A));
    lua_rawgeti(L, LUA_REGISTRYINDEX, life_->data->tracebackRef);
    Push(L);
    (PushWith<std::remove_cvref_t<A>>(L, life_->data, args), ...);
    // Relative handler index: this path runs per callback, so no gettop/settop.
    if (!Protected(L, nargs, std::is_void_v<R> ? 0 : 1, -(nargs + 2))) {
      lua_pop(L, 1);  // the handler
      return R();
    }
    if constexpr (std::is_void_v<R>) {
      lua_pop(L, 1);
    } else {
      typename Stack<R>::Holder h{};
      bool ok = Stack<R>::Get(L, -1, h);
      R r = ok ? R(Stack<R>::Pass(h)) : R();
      lua_pop(L, 2);
      return r;
    }
  }

 private:
  // lua_pcall that logs a failure (and gives its text); true on success.
  static bool Protected(lua_State* L, int nargs, int nresults, int handler, std::string* error = nullptr);

  std::shared_ptr<Life> life_;
  int ref_ = LUA_NOREF;
  const void* identity_ = nullptr;
};

// The callable stored inside delegates made from Lua functions; a named type
// so that std::function::target can find the Lua function again.
template <class R, class... A>
struct LuaCall {
  std::shared_ptr<FunctionRef> fn;
  R operator()(A... a) const { return fn->template Call<R>(a...); }
};

// Pushes the Lua function a delegate was made from, if it still exists.
bool PushLuaFunctionByKey(lua_State* L, const engine::DelegateKey& key);

template <class R, class... A>
struct Stack<std::function<R(A...)>> {
  using Holder = std::function<R(A...)>;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const Holder& f) {
    if (!f) return lua_pushnil(L);
    if (auto* lua = f.template target<LuaCall<R, A...>>(); lua && lua->fn->alive()) return lua->fn->Push(L);
    PushFunction(L, "function", f);
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_isnoneornil(L, idx)) return true;
    if (lua_type(L, idx) != LUA_TFUNCTION) return false;
    h = LuaCall<R, A...>{std::make_shared<FunctionRef>(L, idx)};
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "function"; }
};

template <class R, class... A>
struct Stack<engine::Delegate<R(A...)>> {
  using Holder = engine::Delegate<R(A...)>;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const Holder& d) {
    if (!d) return lua_pushnil(L);
    if (PushLuaFunctionByKey(L, *d.key())) return;
    PushFunction(L, "delegate", [d](A... a) -> R { return d(a...); });
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_isnoneornil(L, idx)) return true;
    if (lua_type(L, idx) != LUA_TFUNCTION) return false;
    auto fn = std::make_shared<FunctionRef>(L, idx);
    engine::DelegateKey key = fn->key();
    // One Lua function is one handler object, however often it is passed.
    h = Holder(std::function<R(A...)>(LuaCall<R, A...>{std::move(fn)}), key, engine::IdentityIsKey{});
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "function"; }
};

}  // namespace lua

#pragma once
// A list's per-item callback made from a Lua function: called protected, with
// its failures logged once per kind (a broken template fails for every item
// that scrolls in), so that the list carries on with the next item.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/delegate.h"
#include "lua/function_ref.h"
#include "lua/state_data.h"
#include "ui/script_error_kinds.h"

// `fn` as given when it was not made from a Lua function; `where` names the
// list and the callback in the log lines.
template <class... A>
engine::Delegate<void(A...)> QuietLuaCallback(const std::shared_ptr<lua::Life>& life, std::function<void(A...)> fn,
                                              const std::string& where) {
  auto* lua = fn.template target<lua::LuaCall<void, A...>>();
  if (!lua) return engine::Delegate<void(A...)>(std::move(fn));
  std::shared_ptr<lua::FunctionRef> ref = lua->fn;
  auto errors = std::make_shared<ScriptErrorKinds>(where);
  engine::DelegateKey key = ref->key();
  return engine::Delegate<void(A...)>(
      std::function<void(A...)>([life, ref, errors](A... args) {
        lua_State* L = life->L;
        if (!L) return;
        lua::PushTraceback(L);
        const int handler = lua_gettop(L);
        ref->Push(L);
        (lua::PushWith<std::remove_cvref_t<A>>(L, life->data, args), ...);
        if (lua_pcall(L, static_cast<int>(sizeof...(A)), 0, handler) != 0) {
          const char* message = lua_tostring(L, -1);
          errors->Failed(message ? message : "(error object is not a string)");
          lua_pop(L, 1);
        }
        lua_pop(L, 1);  // the handler
      }),
      key, engine::IdentityIsKey{});
}

// A delegate variable of a component whose Lua functions are called quietly
// (above): the getter and setter of a script property; `what` names the
// variable in the log lines, after the component's type and node.
template <class C, class... A>
auto QuietVariable(const std::shared_ptr<lua::Life>& life, engine::Delegate<void(A...)> C::*field, std::string what) {
  using D = engine::Delegate<void(A...)>;
  return std::pair{[field](C& c) -> std::optional<D> {
                     if (!(c.*field)) return std::nullopt;
                     return c.*field;
                   },
                   [life, field, what](C& c, std::optional<std::function<void(A...)>> fn) {
                     const std::string where = std::string(c.TypeName()) + " " + c.node()->name() + " " + what;
                     c.*field = fn && *fn ? QuietLuaCallback<A...>(life, std::move(*fn), where) : D();
                   }};
}

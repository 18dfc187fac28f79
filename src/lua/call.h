#pragma once
// Calling bound C++ callables from Lua: argument checks, conversion, results.
//
// Every binding is a C closure whose one upvalue is a FnBox holding the
// callable and the names used in error messages. Errors are pushed
// as messages and raised by the outermost thunk, after every C++ local of the
// call has been destroyed.
#include <lua.hpp>

#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/stack.h"

namespace lua {

struct FnBoxBase {
  void (*destroy)(FnBoxBase*) = nullptr;  // null for boxes kept in the state's store
  // The name in error messages, "table.member" ("NetWriter.WriteInt32"), or
  // the member alone without a table; both texts outlive the box. Made only
  // when a message needs it.
  const char* table = nullptr;
  const char* member = "";
  std::string Name() const;
};

template <class F>
struct FnBox : FnBoxBase {
  F fn;
  explicit FnBox(F f) : fn(std::move(f)) {}
};

// Pushes a userdata holding `fn` (destroyed by __gc) and returns it.
template <class F>
FnBox<F>* NewFnBox(lua_State* L, const char* table, const char* member, F fn) {
  void* mem = lua_newuserdata(L, sizeof(FnBox<F>));
  auto* box = new (mem) FnBox<F>(std::move(fn));
  box->table = table;
  box->member = member;
  box->destroy = [](FnBoxBase* b) { static_cast<FnBox<F>*>(b)->~FnBox<F>(); };
  lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->fnBoxMetaRef);
  lua_setmetatable(L, -2);
  return box;
}

// Pushes the box of a registered function. One with nothing to destroy (most
// are plain function pointers and captureless lambdas) lives in the state's
// store, freed at once with the state, behind a light userdata: no object to
// collect and no finalizer to run when the state closes.
template <class F>
void PushRegisteredFnBox(lua_State* L, const char* table, const char* member, F fn) {
  if constexpr (std::is_trivially_destructible_v<FnBox<F>>) {
    void* mem = Data(L)->store.allocate(sizeof(FnBox<F>), alignof(FnBox<F>));
    auto* box = new (mem) FnBox<F>(std::move(fn));
    box->table = table;
    box->member = member;
    lua_pushlightuserdata(L, box);
  } else {
    NewFnBox(L, table, member, std::move(fn));
  }
}

// A static getter of a number, taking no arguments, called through the FFI
// (see binding.cpp): `read` returns the value as lua_pushnumber would push it,
// or NaN after Fail, which keeps the error for the caller to raise.
struct NumberGetter : FnBoxBase {
  double (*read)(NumberGetter*) = nullptr;
  StateData* data = nullptr;
  void Fail(const char* what);
};

template <class R>
constexpr bool kNumberResult = (std::is_arithmetic_v<R> && !std::is_same_v<R, bool>) || std::is_enum_v<R>;

template <class G>
struct NumberGetterOf : NumberGetter {
  G fn;
  explicit NumberGetterOf(G g) : fn(std::move(g)) { read = &Read; }
  static double Read(NumberGetter* base) {
    try {
      auto v = static_cast<NumberGetterOf*>(base)->fn();
      if constexpr (std::is_enum_v<decltype(v)>) {
        return static_cast<lua_Number>(static_cast<int64_t>(v));
      } else {
        return static_cast<lua_Number>(v);
      }
    } catch (const std::exception& e) {
      base->Fail(e.what());
    } catch (...) {
      base->Fail("unknown C++ exception");
    }
    return std::numeric_limits<double>::quiet_NaN();
  }
};

// Pushes the Lua function calling `getter`; false, with nothing pushed, when
// the FFI is not there.
bool PushNumberGetter(lua_State* L, NumberGetter* getter);

// ---- callable traits ----

template <class... A>
struct ArgList {
  static constexpr size_t kCount = sizeof...(A);
};

template <class F>
struct Callable : Callable<decltype(&std::decay_t<F>::operator())> {
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct Callable<R (*)(A...)> {
  using Ret = R;
  using Args = ArgList<A...>;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct Callable<R (*)(A...) noexcept> : Callable<R (*)(A...)> {};
#define BC_LUA_MEMBER_TRAITS(QUAL)                          \
  template <class C, class R, class... A>                   \
  struct Callable<R (C::*)(A...) QUAL> {                    \
    using Ret = R;                                          \
    using Args = ArgList<A...>;                             \
    using Class = C;                                        \
    static constexpr bool kMember = true;                   \
  };
BC_LUA_MEMBER_TRAITS()
BC_LUA_MEMBER_TRAITS(const)
BC_LUA_MEMBER_TRAITS(noexcept)
BC_LUA_MEMBER_TRAITS(const noexcept)
#undef BC_LUA_MEMBER_TRAITS

// ---- arguments ----

template <class P>
using ArgStack = Stack<std::remove_cvref_t<P>>;

template <class P>
decltype(auto) PassArg(typename ArgStack<P>::Holder& h) {
  using Passed = decltype(ArgStack<P>::Pass(h));
  if constexpr (std::is_lvalue_reference_v<P> || !std::is_reference_v<Passed>) {
    return ArgStack<P>::Pass(h);
  } else {
    return std::move(ArgStack<P>::Pass(h));
  }
}

template <class... A>
constexpr int RequiredCount() {
  constexpr bool optional[] = {ArgStack<A>::kOptional..., false};
  int required = 0;
  for (int i = 0; i < static_cast<int>(sizeof...(A)); ++i)
    if (!optional[i]) required = i + 1;
  return required;
}

void PushArgCountError(lua_State* L, const FnBoxBase& fn, int min, int max, int got);
void PushArgTypeError(lua_State* L, const FnBoxBase& fn, int argNo, const std::string& expected, int idx);
void PushSelfError(lua_State* L, const FnBoxBase& fn, const std::string& expected, bool destroyed, int idx);
void PushCallFailure(lua_State* L, const FnBoxBase& fn, const char* what);

// Checks and converts the arguments at first.. and calls `invoke` with them.
// Returns the number of results, or -1 with an error message pushed.
template <class R, class... A, class Invoke, size_t... I>
int CallChecked(lua_State* L, int first, const FnBoxBase& fn, Invoke&& invoke, std::index_sequence<I...>) {
  constexpr int kMax = static_cast<int>(sizeof...(A));
  constexpr int kMin = RequiredCount<A...>();
  int got = lua_gettop(L) - first + 1;
  if (got < kMin || got > kMax) {
    PushArgCountError(L, fn, kMin, kMax, got);
    return -1;
  }
  std::tuple<typename ArgStack<A>::Holder...> holders{};
  int bad = 0;
  ((bad == 0 && !ArgStack<A>::Get(L, first + static_cast<int>(I), std::get<I>(holders)) ? (bad = I + 1) : 0), ...);
  if (bad) {
    using NameFn = std::string (*)(lua_State*);
    constexpr NameFn names[] = {&ArgStack<A>::Name..., nullptr};
    PushArgTypeError(L, fn, bad, names[bad - 1](L), first + bad - 1);
    return -1;
  }
  try {
    if constexpr (std::is_void_v<R>) {
      invoke(PassArg<A>(std::get<I>(holders))...);
      return 0;
    } else {
      return PushResult(L, invoke(PassArg<A>(std::get<I>(holders))...));
    }
  } catch (const std::exception& e) {
    PushCallFailure(L, fn, e.what());
  } catch (...) {
    PushCallFailure(L, fn, "unknown C++ exception");
  }
  return -1;
}

template <class R, class Args>
struct Invoker;
template <class R, class... A>
struct Invoker<R, ArgList<A...>> {
  // A static function, or a free callable.
  template <class F>
  static int Free(lua_State* L, FnBox<F>* box) {
    return CallChecked<R, A...>(L, 1, *box, [box](auto&&... a) -> R { return box->fn(std::forward<decltype(a)>(a)...); },
                                std::index_sequence_for<A...>{});
  }
  // An instance function: self at 1 as T, then the arguments.
  template <class T, class F>
  static int Member(lua_State* L, FnBox<F>* box) {
    bool destroyed = false;
    T* self = ToObject<T>(L, 1, &destroyed);
    if (!self) {
      PushSelfError(L, *box, ClassName<T>(L), destroyed, 1);
      return -1;
    }
    return CallChecked<R, A...>(
        L, 2, *box,
        [box, self](auto&&... a) -> R {
          if constexpr (std::is_member_function_pointer_v<F>) {
            return (self->*(box->fn))(std::forward<decltype(a)>(a)...);
          } else {
            return box->fn(*self, std::forward<decltype(a)>(a)...);
          }
        },
        std::index_sequence_for<A...>{});
  }
};

// The argument list of an extension method `fn(T&, A...)` without its self.
template <class Args>
struct DropFirst;
template <class S, class... A>
struct DropFirst<ArgList<S, A...>> {
  using Self = S;
  using Type = ArgList<A...>;
};

// The arguments of an instance function without its self.
template <class F, bool = std::is_member_function_pointer_v<F>>
struct MethodArgs {
  using Type = typename Callable<F>::Args;
};
template <class F>
struct MethodArgs<F, false> {
  using Type = typename DropFirst<typename Callable<F>::Args>::Type;
};

template <class F>
int FreeThunk(lua_State* L) {
  auto* box = static_cast<FnBox<F>*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = Invoker<typename Callable<F>::Ret, typename Callable<F>::Args>::Free(L, box);
  return n < 0 ? lua_error(L) : n;
}

template <class T, class F>
int MemberThunk(lua_State* L) {
  auto* box = static_cast<FnBox<F>*>(lua_touserdata(L, lua_upvalueindex(1)));
  int n = Invoker<typename Callable<F>::Ret, typename MethodArgs<F>::Type>::template Member<T>(L, box);
  return n < 0 ? lua_error(L) : n;
}

// Pushes a closure calling `fn` with checked arguments; `name` (a text that
// outlives the function) names it in error messages.
template <class F>
void PushFunction(lua_State* L, const char* name, F fn) {
  NewFnBox(L, nullptr, name, std::move(fn));
  lua_pushcclosure(L, &FreeThunk<F>, 1);
}

// The same for registrations, named "table.member" (texts kept in the state's store).
template <class F>
void PushRegisteredFunction(lua_State* L, const char* table, const char* member, F fn) {
  PushRegisteredFnBox(L, table, member, std::move(fn));
  lua_pushcclosure(L, &FreeThunk<F>, 1);
}

// An instance function of T: self at 1.
template <class T, class F>
void PushRegisteredMethod(lua_State* L, const char* table, const char* member, F fn) {
  PushRegisteredFnBox(L, table, member, std::move(fn));
  lua_pushcclosure(L, &MemberThunk<T, F>, 1);
}

}  // namespace lua

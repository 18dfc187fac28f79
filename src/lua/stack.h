/*
 * Converts values in both directions between C++ and Lua through Stack<T>, chosen at compile time
 * from the C++ type. For an argument, Get checks the Lua value and fills a Holder, and Pass then
 * hands the bound function a value, reference or pointer that may point into that Holder, so the
 * Holder must outlive the call. Pass is meant to follow a Get that returned true. Containers and
 * optionals build on the Stack of their element types, while classes go through the Box helpers,
 * which carry engine objects as handles and other objects as shared pointers.
 */
#pragma once
// Conversions between C++ values and the Lua stack.
//
// Stack<T> gives, for a value type T:
//   Push(L, v)             pushes v;
//   Get(L, idx, holder)    false when the value at idx does not convert;
//   Pass(holder)           what the bound function receives;
//   Name(L)                the expected type, for error messages and docs;
//   kOptional              the argument may be omitted (nil).
// Types without a specialisation are registered classes.
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "lua/class_info.h"
#include "lua/state_data.h"

namespace lua {

// The second parameter lets partial specialisations select whole families of types with
// enable_if_t.
template <class T, class = void>
struct Stack;

// The type name of the value at idx as an error message shows it.
std::string TypeNameAt(lua_State* L, int idx);

// The registered class of *p: its dynamic type's when registered, else T's.
template <class T>
const ClassInfo* ClassOf(const StateData* d, const T* p) {
  // typeid gives the dynamic type for polymorphic classes alone; for other types the static type
  // is all there is.
  if constexpr (std::is_polymorphic_v<T>) {
    // Comparing type_info first keeps the common case off the hashed lookup.
    if (p && typeid(*p) != typeid(T))
      if (const ClassInfo* c = FindClassByType(d, typeid(*p))) return c;
  }
  // Also reached when the dynamic type is not registered: a derived object then appears in Lua as
  // a plain T.
  return FindClassOf<T>(d);
}

// Falls back to "object" so that an error message can still be built for an unregistered class.
template <class T>
std::string ClassName(lua_State* L) {
  const ClassInfo* c = FindClass(L, TypeTag<T>());
  return c ? c->name : std::string("object");
}

// The object at idx as T, or null (nil, a destroyed object, another type).
// `destroyed` tells the last two apart for messages.
template <class T>
T* ToObject(lua_State* L, int idx, bool* destroyed = nullptr) {
  Box* b = ToBox(L, idx);
  if (!b) return nullptr;
  void* raw = b->Resolve();
  if (!raw) {
    // Set only if the dead object's class derives from T, so a destroyed object of an unrelated
    // class is still a type mismatch.
    if (destroyed) *destroyed = DerivesFrom(b->cls, TypeTag<T>());
    return nullptr;
  }
  return static_cast<T*>(CastTo(b->cls, raw, TypeTag<T>()));
}

template <class T>
void PushObject(lua_State* L, const StateData* d, T* p) {
  if (!p) return lua_pushnil(L);
  const ClassInfo* cls = ClassOf<T>(d, p);
  // An object whose class is not registered reaches Lua as nil, without an error.
  if (!cls) return lua_pushnil(L);
  if constexpr (std::is_base_of_v<engine::Object, T>) {
    // Lua gets a handle made from the object's ref rather than the raw pointer, so each later use
    // can find out whether the object still exists.
    PushHandle(L, d, cls, p->ref());
  } else {
    static_assert(std::is_base_of_v<engine::Object, T>,
                  "plain objects cross as std::shared_ptr so Lua never holds a dangling pointer");
  }
}

template <class T>
void PushObject(lua_State* L, T* p) {
  // Tested before the state's data is looked up, which a null pointer does not need.
  if (!p) return lua_pushnil(L);
  PushObject(L, Data(L), p);
}

template <class T>
void PushSharedObject(lua_State* L, const std::shared_ptr<T>& p, bool copy = false) {
  if (!p) return lua_pushnil(L);
  const StateData* d = Data(L);
  const ClassInfo* cls = ClassOf<T>(d, p.get());
  if (!cls) return lua_pushnil(L);
  // Constness is dropped here because the box stores an untyped pointer; Lua does not see that the
  // object was const.
  void* raw = const_cast<std::remove_cv_t<T>*>(p.get());
  if constexpr (std::is_polymorphic_v<T>) {
    // cls now describes the dynamic type, so raw must be the address of the complete object. With
    // multiple inheritance the T part can lie at another address, and later casts starting from
    // cls would be wrong.
    if (cls->tag != TypeTag<T>()) raw = dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(p.get()));
  }
  PushShared(L, d, cls, std::const_pointer_cast<std::remove_cv_t<T>>(p), raw, copy);
}

// ---- registered classes ----

template <class T, class>
struct Stack {
  using Holder = T*;
  static constexpr bool kOptional = false;
  // An engine object passed by reference keeps its identity in Lua. Any other class is copied into
  // a new shared object, so changes a script makes do not reach v.
  static void Push(lua_State* L, const T& v) {
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      PushObject(L, const_cast<T*>(&v));
    } else {
      PushSharedObject(L, std::make_shared<T>(v), true);
    }
  }
  // Null is refused, which is what lets Pass dereference: nil or a destroyed object fails here for
  // a reference parameter.
  static bool Get(lua_State* L, int idx, Holder& h) { return (h = ToObject<T>(L, idx)) != nullptr; }
  static T& Pass(Holder& h) { return *h; }
  static std::string Name(lua_State* L) { return ClassName<T>(L); }
};

// Character pointers are left out so that const char* is treated as a string and not as a
// registered class.
template <class T>
struct Stack<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>> {
  using U = std::remove_cv_t<T>;
  using Holder = U*;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, T* p) { PushObject<U>(L, const_cast<U*>(p)); }
  // The same, with the state's data at hand (callbacks run per frame).
  static void Push(lua_State* L, const StateData* d, T* p) { PushObject<U>(L, d, const_cast<U*>(p)); }
  // Can succeed with h null, so a bound function taking a pointer must expect null. An object of
  // the wrong class is still refused.
  static bool Get(lua_State* L, int idx, Holder& h) {
    bool destroyed = false;
    h = ToObject<U>(L, idx, &destroyed);
    // A destroyed object reads as nil, like in comparisons.
    return h || destroyed || lua_isnoneornil(L, idx);
  }
  static U* Pass(Holder& h) { return h; }
  static std::string Name(lua_State* L) { return ClassName<U>(L); }
};

template <class T>
struct Stack<std::shared_ptr<T>> {
  using Holder = std::shared_ptr<T>;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const std::shared_ptr<T>& p) { PushSharedObject(L, p); }
  static bool Get(lua_State* L, int idx, Holder& h) {
    // h keeps its empty initial value, so the function receives a null shared_ptr.
    if (lua_isnoneornil(L, idx)) return true;
    Box* b = ToBox(L, idx);
    // A handle box has no shared owner to hand out, so it is refused even when its class matches.
    if (!b || b->kind == Box::kHandle || !DerivesFrom(b->cls, TypeTag<T>())) return false;
    // A weak box is locked for the length of the call, so the object cannot die while the function
    // uses it.
    std::shared_ptr<void> owner = b->kind == Box::kShared ? b->shared : b->weak.lock();
    // The object behind a weak box has expired; it reads as nil instead of raising a type error.
    if (!owner) return true;
    // The aliasing constructor shares the owner's reference count while pointing at the T part of
    // the object.
    h = std::shared_ptr<T>(owner, static_cast<T*>(CastTo(b->cls, b->ptr, TypeTag<T>())));
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State* L) { return ClassName<T>(L); }
};

template <class T>
struct Stack<engine::Handle<T>> {
  using Holder = engine::Handle<T>;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const engine::Handle<T>& h) { PushObject<T>(L, h.Get()); }
  // Follows the rule of the pointer version: nil and a destroyed T are accepted as an empty
  // handle.
  static bool Get(lua_State* L, int idx, Holder& h) {
    bool destroyed = false;
    h = ToObject<T>(L, idx, &destroyed);
    return h.Get() || destroyed || lua_isnoneornil(L, idx);
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State* L) { return ClassName<T>(L); }
};

// ---- scalars ----

template <>
struct Stack<bool> {
  using Holder = bool;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
  static bool Get(lua_State* L, int idx, bool& h) {
    // No truthiness here: nil, numbers and strings are refused, although Lua would accept them in
    // a condition.
    if (lua_type(L, idx) != LUA_TBOOLEAN) return false;
    h = lua_toboolean(L, idx) != 0;
    return true;
  }
  static bool Pass(bool h) { return h; }
  static std::string Name(lua_State*) { return "boolean"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  using Holder = T;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static bool Get(lua_State* L, int idx, T& h) {
    // A numeric string such as "5" is refused, though lua_tonumber alone would convert it.
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    lua_Number n = lua_tonumber(L, idx);
    if constexpr (std::is_integral_v<T>) {
      // Truncate toward zero and saturate: out-of-range casts are undefined.
      if (std::isnan(n)) n = 0;
      constexpr lua_Number lo = static_cast<lua_Number>(std::numeric_limits<T>::min());
      constexpr lua_Number hi = static_cast<lua_Number>(std::numeric_limits<T>::max());
      // For uint8_t, 300 gives 255, -3 gives 0 and 3.9 gives 3. The comparisons include the bounds
      // because a 64-bit maximum can round up when converted to lua_Number, and casting that value
      // back would overflow.
      h = n <= lo ? std::numeric_limits<T>::min() : n >= hi ? std::numeric_limits<T>::max() : static_cast<T>(n);
    } else {
      h = static_cast<T>(n);
    }
    return true;
  }
  static T Pass(T h) { return h; }
  static std::string Name(lua_State*) { return "number"; }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Holder = T;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(static_cast<int64_t>(v))); }
  static bool Get(lua_State* L, int idx, T& h) {
    // Goes through the underlying type, so fractions and out-of-range numbers follow the integer
    // rules. Nothing checks that the result names a declared enumerator.
    std::underlying_type_t<T> n{};
    if (!Stack<std::underlying_type_t<T>>::Get(L, idx, n)) return false;
    h = static_cast<T>(n);
    return true;
  }
  static T Pass(T h) { return h; }
  static std::string Name(lua_State*) { return "number"; }
};

template <>
struct Stack<std::string> {
  using Holder = std::string;
  static constexpr bool kOptional = false;
  // The explicit length keeps embedded zero bytes, which lua_pushstring would cut at.
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Get(lua_State* L, int idx, std::string& h) {
    int t = lua_type(L, idx);
    // Numbers are accepted as Lua's own string functions do; nil and booleans are not.
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    size_t n = 0;
    // Converts a number in place, changing the stack slot itself. MapStack::Get reads keys from a
    // copy for this reason.
    const char* s = lua_tolstring(L, idx, &n);
    h.assign(s, n);
    return true;
  }
  static std::string& Pass(std::string& h) { return h; }
  static std::string Name(lua_State*) { return "string"; }
};

// C strings are pushed as strings; as arguments they point into a copy that
// lives for the call.
template <>
struct Stack<const char*> {
  using Holder = std::string;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, const char* v) {
    if (v) lua_pushstring(L, v); else lua_pushnil(L);
  }
  // nil fails, so the bound function does not receive a null pointer, even though Push turns null
  // into nil.
  static bool Get(lua_State* L, int idx, Holder& h) { return Stack<std::string>::Get(L, idx, h); }
  static const char* Pass(Holder& h) { return h.c_str(); }
  static std::string Name(lua_State*) { return "string"; }
};

// A view argument points into the Lua string itself: the argument stays on
// the stack, so the string lives for the call, and nothing is copied.
template <>
struct Stack<std::string_view> {
  using Holder = std::string_view;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  static bool Get(lua_State* L, int idx, Holder& h) {
    int t = lua_type(L, idx);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);  // a number becomes a string in its slot
    h = std::string_view(s, n);
    return true;
  }
  static std::string_view Pass(Holder h) { return h; }
  static std::string Name(lua_State*) { return "string"; }
};

// Byte arrays cross as Lua strings.
template <>
struct Stack<std::vector<uint8_t>> {
  using Holder = std::vector<uint8_t>;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, const std::vector<uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    // Stricter than std::string: a number is refused instead of becoming its decimal text.
    if (lua_type(L, idx) != LUA_TSTRING) return false;
    size_t n = 0;
    const char* s = lua_tolstring(L, idx, &n);
    h.assign(s, s + n);
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "string"; }
};

template <class T>
struct Stack<std::optional<T>> {
  using Holder = std::optional<T>;
  static constexpr bool kOptional = true;
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) Stack<T>::Push(L, *v); else lua_pushnil(L);
  }
  // Only nil or an absent argument gives an empty optional. A value of the wrong type fails, so a
  // mistyped argument is reported and not silently ignored.
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_isnoneornil(L, idx)) return true;
    typename Stack<T>::Holder inner{};
    if (!Stack<T>::Get(L, idx, inner)) return false;
    // Passes through the inner Holder, because T and Stack<T>::Holder can be different types.
    h.emplace(Stack<T>::Pass(inner));
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  // An optional number is shown as "number?".
  static std::string Name(lua_State* L) { return Stack<T>::Name(L) + "?"; }
};

// ---- containers ----

template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  using Holder = std::vector<T>;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    for (size_t i = 0; i < v.size(); ++i) {
      Stack<T>::Push(L, v[i]);
      // Lua arrays start at 1, so v[0] lands at index 1. The raw set also pops the pushed element.
      lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    // Elements pushed below would shift a relative index: with 4 values on the stack, -1 becomes
    // 4. Pseudo-indices such as the registry are not positions and stay as they are.
    idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    // For a table with holes Lua may report any border, so elements after a nil may or may not be
    // counted.
    size_t n = lua_objlen(L, idx);
    h.clear();
    h.reserve(n);
    for (size_t i = 1; i <= n; ++i) {
      lua_rawgeti(L, idx, static_cast<int>(i));
      typename Stack<T>::Holder e{};
      bool ok = Stack<T>::Get(L, -1, e);
      lua_pop(L, 1);
      // One element that does not convert fails the whole table. The stack is already balanced,
      // but h keeps the elements read so far.
      if (!ok) return false;
      h.push_back(Stack<T>::Pass(e));
    }
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State* L) { return "table of " + Stack<T>::Name(L); }
};

// Common base of the std::map and std::unordered_map conversions, which differ only in the
// container type.
template <class M>
struct MapStack {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  using Holder = M;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, const M& m) {
    lua_createtable(L, 0, static_cast<int>(m.size()));
    for (const auto& [k, v] : m) {
      Stack<K>::Push(L, k);
      Stack<V>::Push(L, v);
      // Key and value lie above the table, hence -3; both are popped, leaving the table on top for
      // the next pair.
      lua_rawset(L, -3);
    }
  }
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    // Made absolute because lua_next works with a key on the stack, which would shift a relative
    // index.
    idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    h.clear();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
      typename Stack<K>::Holder k{};
      typename Stack<V>::Holder v{};
      // Get the key from a copy: lua_tolstring on a number key would break lua_next.
      lua_pushvalue(L, -2);
      // The stack now holds the key, the value and the key's copy, so -1 is the copy and -2 the
      // value.
      bool ok = Stack<K>::Get(L, -1, k) && Stack<V>::Get(L, -2, v);
      // Leaves the original key on top, which lua_next needs to find the following pair.
      lua_pop(L, 2);
      if (!ok) {
        // Stopping early means no lua_next call will consume the key, so it is popped here.
        lua_pop(L, 1);
        return false;
      }
      // emplace keeps the first entry when two Lua keys convert to the same C++ key. With string
      // keys, 1 and "1" both become "1", and the traversal order decides which value stays.
      h.emplace(Stack<K>::Pass(k), Stack<V>::Pass(v));
    }
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State* L) { return "table of " + Stack<K>::Name(L) + " to " + Stack<V>::Name(L); }
};
template <class K, class V>
struct Stack<std::map<K, V>> : MapStack<std::map<K, V>> {};
template <class K, class V>
struct Stack<std::unordered_map<K, V>> : MapStack<std::unordered_map<K, V>> {};

// ---- engine value types: tables with named number fields ----

// Shared reader/writer of the four value types, keyed by their field lists.
template <class T, class F>
struct ValueStack {
  using Holder = T;
  static constexpr bool kOptional = false;
  static void Push(lua_State* L, const T& v) {
    // F supplies the field list: kMembers[i] is the C++ member stored under kNames[i], for i below
    // kCount.
    lua_createtable(L, 0, static_cast<int>(F::kCount));
    for (size_t i = 0; i < F::kCount; ++i) {
      lua_pushnumber(L, static_cast<lua_Number>(v.*(F::kMembers[i])));
      lua_setfield(L, -2, F::kNames[i]);
    }
  }
  // Missing fields keep the type's default (w = 1 for a rotation).
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (lua_type(L, idx) != LUA_TTABLE) return false;
    h = T{};
    for (size_t i = 0; i < F::kCount; ++i) {
      // Each round pops what it pushed, so even a relative idx means the same table every time.
      // lua_getfield honours __index, so inherited fields are read too.
      lua_getfield(L, idx, F::kNames[i]);
      int t = lua_type(L, -1);
      if (t == LUA_TNUMBER) {
        lua_Number n = lua_tonumber(L, -1);
        // Byte fields are clamped before the cast: 300 becomes 255, -5 becomes 0, 12.7 is cut to
        // 12 and NaN becomes 0. Float fields take the number without clamping.
        if constexpr (std::is_integral_v<typename F::Field>) n = std::isnan(n) ? 0 : std::fmin(std::fmax(n, 0), 255);
        h.*(F::kMembers[i]) = static_cast<typename F::Field>(n);
      }
      lua_pop(L, 1);
      // A missing field is fine, but one of another type, even a numeric string, rejects the whole
      // value.
      if (t != LUA_TNUMBER && t != LUA_TNIL) return false;
    }
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return F::kTypeName; }
};

// In this and the following field lists, kMembers and kNames must keep the same order and kCount
// must equal their length, since ValueStack indexes both arrays with one counter.
struct Vec2Fields {
  using Field = float;
  static constexpr const char* kTypeName = "Vec2";
  static constexpr float engine::Vec2::* kMembers[] = {&engine::Vec2::x, &engine::Vec2::y};
  static constexpr const char* kNames[] = {"x", "y"};
  static constexpr size_t kCount = 2;
};
struct Vec3Fields {
  using Field = float;
  static constexpr const char* kTypeName = "Vec3";
  static constexpr float engine::Vec3::* kMembers[] = {&engine::Vec3::x, &engine::Vec3::y, &engine::Vec3::z};
  static constexpr const char* kNames[] = {"x", "y", "z"};
  static constexpr size_t kCount = 3;
};
struct QuatFields {
  using Field = float;
  static constexpr const char* kTypeName = "Quat";
  static constexpr float engine::Quat::* kMembers[] = {&engine::Quat::x, &engine::Quat::y, &engine::Quat::z,
                                                       &engine::Quat::w};
  // Scripts must use these exact keys; a misspelt one counts as missing and leaves the default in
  // place.
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static constexpr size_t kCount = 4;
};
struct ColorFFields {
  using Field = float;
  static constexpr const char* kTypeName = "ColorF";
  static constexpr float engine::ColorF::* kMembers[] = {&engine::ColorF::r, &engine::ColorF::g, &engine::ColorF::b,
                                                         &engine::ColorF::a};
  // The same keys as Rgba32, so a table does not show which colour type it came from; the C++
  // parameter type decides how its numbers are read.
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static constexpr size_t kCount = 4;
};
struct Rgba32Fields {
  using Field = uint8_t;
  static constexpr const char* kTypeName = "Rgba32";
  static constexpr uint8_t engine::Rgba32::* kMembers[] = {&engine::Rgba32::r, &engine::Rgba32::g,
                                                           &engine::Rgba32::b, &engine::Rgba32::a};
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static constexpr size_t kCount = 4;
};
// Without these specialisations the value types would fall to the primary template and be looked
// up as registered classes.
template <>
struct Stack<engine::Vec2> : ValueStack<engine::Vec2, Vec2Fields> {};
template <>
struct Stack<engine::Vec3> : ValueStack<engine::Vec3, Vec3Fields> {};
template <>
struct Stack<engine::Quat> : ValueStack<engine::Quat, QuatFields> {};
template <>
struct Stack<engine::ColorF> : ValueStack<engine::ColorF, ColorFFields> {};
template <>
struct Stack<engine::Rgba32> : ValueStack<engine::Rgba32, Rgba32Fields> {};

// Several results.
template <class... T>
struct Stack<std::tuple<T...>> {
  static void Push(lua_State* L, const std::tuple<T...>& t) {
    // The comma fold pushes from left to right, so the first tuple element becomes the first Lua
    // result.
    std::apply([L](const T&... v) { (Stack<T>::Push(L, v), ...); }, t);
  }
};

// Pushes v, passing the state's data along when the conversion can use it.
template <class T>
void PushWith(lua_State* L, const StateData* d, const T& v) {
  // Detects a three-argument Push, which the pointer conversion has; using it saves looking up the
  // state's data again for each value.
  if constexpr (requires { Stack<T>::Push(L, d, v); }) {
    Stack<T>::Push(L, d, v);
  } else {
    Stack<T>::Push(L, v);
  }
}

// Returns the number of values pushed, as a lua_CFunction must: a tuple of an int and a string
// gives 2, an empty tuple 0, and a vector 1 because it is a single table.
template <class T>
int PushResult(lua_State* L, const T& v) {
  Stack<std::remove_cvref_t<T>>::Push(L, v);
  if constexpr (requires { std::tuple_size<std::remove_cvref_t<T>>::value; }) {
    return static_cast<int>(std::tuple_size_v<std::remove_cvref_t<T>>);
  } else {
    return 1;
  }
}

}  // namespace lua

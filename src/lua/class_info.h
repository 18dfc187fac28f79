#pragma once
// What the binding knows about one registered class, and the userdata that
// carries an instance across the boundary.
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace lua {

// A unique address per C++ type; identity of a class without RTTI string compares.
template <class T>
inline const char kTypeTag = 0;
template <class T>
const void* TypeTag() {
  return &kTypeTag<std::remove_cv_t<T>>;
}

// A small dense number per C++ type, for array lookups on hot paths.
int NextTypeNumber();
template <class T>
int TypeNumber() {
  static const int n = NextTypeNumber();
  return n;
}

struct ClassInfo {
  std::string name;               // script path, e.g. "vesk.Assets"
  const void* tag = nullptr;
  ClassInfo* base = nullptr;
  void* (*toBase)(void*) = nullptr;                       // this class's pointer → base's
  void* (*fromObject)(engine::Object*) = nullptr;         // engine classes only
  const engine::AsyncOperation* (*asAsync)(void*) = nullptr;
  std::function<std::string(void*)> toString;
  bool engineObject = false;
  bool luaOwns = true;            // false: Lua holds weak references only
  bool hasGetters = false;        // instance properties anywhere in the chain
  bool hasSetters = false;        // writable ones
  // The member tables also hold the bases' members, copied down, so one
  // lookup finds an inherited member. A class overrides a member when its
  // entry is not the very value its base holds under that name.
  std::vector<ClassInfo*> derived;
  int metatableRef = LUA_NOREF;
  int tableRef = LUA_NOREF;       // the class table: functions and statics
  int methodsRef = LUA_NOREF;     // classes only: the functions again, chained to the base's
  int gettersRef = LUA_NOREF;     // instance property getters (chained to the base's)
  int settersRef = LUA_NOREF;
  int staticGettersRef = LUA_NOREF;  // made with the first static getter
  int staticSettersRef = LUA_NOREF;  // and setter
  int staticMetatableRef = LUA_NOREF;
};

// Walks from `from` up the base chain to the class with `tag`, casting the
// pointer at each step; null when `tag` is not in the chain.
inline void* CastTo(const ClassInfo* from, void* p, const void* tag) {
  while (from && from->tag != tag) {
    if (!from->base) return nullptr;
    p = from->toBase(p);
    from = from->base;
  }
  return from ? p : nullptr;
}

inline bool DerivesFrom(const ClassInfo* c, const void* tag) {
  for (; c; c = c->base)
    if (c->tag == tag) return true;
  return false;
}

// The userdata of an instance. Engine objects are held by handle (id +
// generation), so a destroyed object reads null instead of dangling; plain
// objects by shared_ptr, or by weak_ptr when the shell keeps ownership.
struct Box {
  enum Kind : uint8_t { kHandle, kShared, kWeak };
  static constexpr uint64_t kMagic = 0x6263426f78426f78ull;  // tells our boxes from other userdata
  uint64_t magic = kMagic;
  const ClassInfo* cls = nullptr;
  Kind kind = kShared;
  engine::ObjectRef ref;
  void* ptr = nullptr;  // as cls's type (shared and weak kinds)
  std::shared_ptr<void> shared;
  std::weak_ptr<void> weak;

  // The object as cls's type, or null once it is gone.
  void* Resolve() const {
    switch (kind) {
      case kHandle: {
        engine::Object* o = engine::ResolveObject(ref);
        return o ? cls->fromObject(o) : nullptr;
      }
      case kShared: return ptr;
      case kWeak: return weak.expired() ? nullptr : ptr;
    }
    return nullptr;
  }
  // Identity of the underlying object, comparable across boxes.
  const void* Identity() const;
};

// The box at `idx` when it is one of ours, else null.
Box* ToBox(lua_State* L, int idx);

}  // namespace lua

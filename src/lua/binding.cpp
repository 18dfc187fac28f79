// The runtime half of the class binding: boxes, metatables, tables and the
// error messages of checked calls.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lua/call.h"
#include "lua/class_builder.h"
#include "lua/class_info.h"
#include "lua/state_data.h"

namespace lua {
namespace {

void PushRef(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }

int NewTableRef(lua_State* L) {
  lua_newtable(L);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes the pointer of the object as the root class of its chain, so two
// boxes of one object made through different classes compare equal.
const void* RootPointer(const ClassInfo* c, void* p) {
  while (p && c->base) {
    p = c->toBase(p);
    c = c->base;
  }
  return p;
}

int BoxGc(lua_State* L) {
  if (Box* b = ToBox(L, 1)) b->~Box();
  return 0;
}

int BoxEq(lua_State* L) {
  Box* a = ToBox(L, 1);
  Box* b = ToBox(L, 2);
  bool eq = false;
  if (a && b) {
    const void* ia = a->Identity();
    const void* ib = b->Identity();
    // Two destroyed objects are both "nil".
    eq = ia == ib;
  }
  lua_pushboolean(L, eq);
  return 1;
}

// The nearest class in the chain with a formatter; *p is cast along.
const ClassInfo* FormatterOf(const ClassInfo* c, void** p) {
  for (; c; c = c->base) {
    if (c->toString) return c;
    if (!c->base) break;
    *p = c->toBase(*p);
  }
  return nullptr;
}

int BoxToString(lua_State* L) {
  Box* b = ToBox(L, 1);
  void* p = b ? b->Resolve() : nullptr;
  if (!p) {
    lua_pushliteral(L, "null");
  } else if (const ClassInfo* c = FormatterOf(b->cls, &p)) {
    std::string s = c->toString(p);
    lua_pushlstring(L, s.data(), s.size());
  } else {
    lua_pushfstring(L, "%s: %p", b->cls->name.c_str(), p);
  }
  return 1;
}

// __index of classes with instance properties: methods, then getters, then
// statics and base classes.
int InstanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 1);
    return 1;
  }
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  if (!lua_isnil(L, -1)) return 1;
  Box* b = ToBox(L, 1);
  if (b && !b->Resolve()) return luaL_error(L, "attempt to use a destroyed %s", b->cls->name.c_str());
  return 1;
}

int InstanceNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(3)));
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(1));
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
  }
  Box* b = ToBox(L, 1);
  if (b && !b->Resolve()) return luaL_error(L, "attempt to use a destroyed %s", cls->name.c_str());
  lua_pushvalue(L, 2);
  lua_gettable(L, lua_upvalueindex(2));
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  if (!lua_isnil(L, -1)) return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), key);
  return luaL_error(L, "%s has no variable '%s'", cls->name.c_str(), key);
}

// Pushes the value of `key` in the table behind `ref`; nil without a table
// (the static getter and setter tables are made when the first is added).
void PushIfAny(lua_State* L, int ref, int key) {
  if (ref == LUA_NOREF) return lua_pushnil(L);
  PushRef(L, ref);
  lua_pushvalue(L, key);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

// __index of a class or library table: static getters, then the base class.
int StaticIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  PushIfAny(L, cls->staticGettersRef, 2);
  if (lua_isfunction(L, -1)) {
    lua_call(L, 0, 1);
    return 1;
  }
  if (!cls->base) return 1;
  PushRef(L, cls->base->tableRef);
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return 1;
}

// __newindex of a class or library table: static setters; read-only
// variables refuse; new names may be added (scripts extend tables).
int StaticNewIndex(lua_State* L) {
  auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
  PushIfAny(L, cls->staticSettersRef, 2);
  if (lua_isfunction(L, -1)) {
    lua_pushvalue(L, 3);
    lua_call(L, 1, 0);
    return 0;
  }
  PushIfAny(L, cls->staticGettersRef, 2);
  if (!lua_isnil(L, -1)) return luaL_error(L, "%s.%s is read-only", cls->name.c_str(), lua_tostring(L, 2));
  lua_settop(L, 3);
  // Instances find the class's functions in its methods table: keep it the same.
  if (cls->methodsRef != LUA_NOREF) {
    PushRef(L, cls->methodsRef);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_rawset(L, 1);
  return 0;
}

int EnumNewIndex(lua_State* L) {
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  return luaL_error(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(1)), key);
}

int IntToEnum(lua_State* L) {
  if (lua_type(L, 1) != LUA_TNUMBER) {
    lua_pushfstring(L, "%s.IntToEnum: argument 1 expected number, got %s", lua_tostring(L, lua_upvalueindex(1)),
                    luaL_typename(L, 1));
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
  }
  lua_pushvalue(L, 1);
  return 1;
}

int DelegateConstructor(lua_State* L) {
  if (lua_type(L, 1) != LUA_TFUNCTION || lua_gettop(L) != 1) {
    luaL_where(L, 1);
    if (lua_gettop(L) != 2)
      lua_pushfstring(L, "%s: expected 1 argument, got %d", lua_tostring(L, lua_upvalueindex(1)), lua_gettop(L) - 1);
    else
      lua_pushfstring(L, "%s: argument 1 expected function, got %s", lua_tostring(L, lua_upvalueindex(1)),
                      luaL_typename(L, 1));
    lua_concat(L, 2);
    return lua_error(L);
  }
  lua_pushvalue(L, 1);
  return 1;
}

// Replaces __index of cls (and of classes derived from it) by the function
// that also reads properties.
void UsePropertyIndex(lua_State* L, ClassInfo* cls) {
  if (cls->hasGetters) return;
  cls->hasGetters = true;
  const StateData* d = Data(L);
  PushRef(L, cls->metatableRef);
  lua_pushliteral(L, "__index");
  PushRef(L, d->instanceIndexMakerRef);
  PushRef(L, cls->methodsRef);
  PushRef(L, cls->gettersRef);
  PushRef(L, cls->tableRef);
  PushRef(L, cls->gettersRef);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &InstanceIndex, 3);
  lua_call(L, 3, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  for (ClassInfo* d : cls->derived) UsePropertyIndex(L, d);
}

void PushInstanceNewIndex(lua_State* L, ClassInfo* cls) {
  PushRef(L, cls->settersRef);
  PushRef(L, cls->gettersRef);
  lua_pushlightuserdata(L, cls);
  lua_pushcclosure(L, &InstanceNewIndex, 3);
}

// A class without setters refuses every write in C; once it (or a base) has
// one, __newindex of it and its derived classes looks the setter up in Lua
// first, where the JIT compiles the lookup.
void UseSetterNewIndex(lua_State* L, ClassInfo* cls) {
  if (cls->hasSetters) return;
  cls->hasSetters = true;
  PushRef(L, cls->metatableRef);
  lua_pushliteral(L, "__newindex");
  PushRef(L, Data(L)->instanceNewIndexMakerRef);
  PushRef(L, cls->settersRef);
  PushInstanceNewIndex(L, cls);
  lua_call(L, 2, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  for (ClassInfo* d : cls->derived) UseSetterNewIndex(L, d);
}

// The static getter (or setter) table of `info`, made with the first one; the
// first getter also gives the table the __index that looks getters up in Lua.
int StaticMembersRef(lua_State* L, ClassInfo* info, bool getters) {
  int& ref = getters ? info->staticGettersRef : info->staticSettersRef;
  if (ref != LUA_NOREF) return ref;
  ref = NewTableRef(L);
  if (getters) {
    PushRef(L, info->staticMetatableRef);
    lua_pushliteral(L, "__index");
    PushRef(L, Data(L)->staticIndexMakerRef);
    PushRef(L, ref);
    lua_pushlightuserdata(L, info);
    lua_pushcclosure(L, &StaticIndex, 1);
    lua_call(L, 2, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  return ref;
}

// Gives the table on top the static-variable metatable of `info`.
void SetStaticMetatable(lua_State* L, ClassInfo* info) {
  lua_createtable(L, 0, 2);
  lua_pushliteral(L, "__index");
  lua_pushlightuserdata(L, info);
  lua_pushcclosure(L, &StaticIndex, 1);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__newindex");
  lua_pushlightuserdata(L, info);
  lua_pushcclosure(L, &StaticNewIndex, 1);
  lua_rawset(L, -3);
  lua_pushvalue(L, -1);
  info->staticMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_setmetatable(L, -2);
}

// The member tables of a class.
enum class Members { Methods, Getters, Setters };
int MembersRef(const ClassInfo* c, Members m) {
  return m == Members::Methods ? c->methodsRef : m == Members::Getters ? c->gettersRef : c->settersRef;
}

// Copies the value at `value` under the key at `key` into the member tables
// of the classes derived from `cls` that hold the value it replaces (at
// `old`, or nil: they inherited it), all the way down; a class holding
// another value defines the member itself, and so do the classes below it.
void CopyDown(lua_State* L, const ClassInfo* cls, Members m, int key, int old, int value) {
  for (const ClassInfo* d : cls->derived) {
    PushRef(L, MembersRef(d, m));
    lua_pushvalue(L, key);
    lua_rawget(L, -2);
    bool inherited = lua_isnil(L, -1) || lua_rawequal(L, -1, old);
    lua_pop(L, 1);
    if (inherited) {
      lua_pushvalue(L, key);
      lua_pushvalue(L, value);
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    if (inherited) CopyDown(L, d, m, key, old, value);
  }
}

// Sets member `key` (a string at that index) of `cls` to the value on top,
// popped, and copies it down to the derived classes that inherited the old one.
void SetMember(lua_State* L, const ClassInfo* cls, Members m, int key) {
  int value = lua_gettop(L);
  PushRef(L, MembersRef(cls, m));
  lua_pushvalue(L, key);
  lua_rawget(L, -2);
  int old = lua_gettop(L);
  lua_pushvalue(L, key);
  lua_pushvalue(L, value);
  lua_rawset(L, -4);
  if (!cls->derived.empty()) CopyDown(L, cls, m, key, old, value);
  lua_settop(L, value - 1);
}

// Copies every member of `base` that `cls` does not define into `cls` and
// the classes derived from it.
void Inherit(lua_State* L, const ClassInfo* cls, const ClassInfo* base, Members m) {
  PushRef(L, MembersRef(base, m));
  PushRef(L, MembersRef(cls, m));
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    int value = lua_gettop(L), key = value - 1;
    if (lua_type(L, key) == LUA_TSTRING) {
      lua_pushvalue(L, key);
      lua_rawget(L, value - 2);
      if (lua_isnil(L, -1)) {
        lua_pushvalue(L, key);
        lua_pushvalue(L, value);
        lua_rawset(L, value - 2);
        CopyDown(L, cls, m, key, lua_gettop(L), value);
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
}

void InitTables(lua_State* L, ClassInfo* info) {
  detail::PushTablePath(L, info->name);
  info->tableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  PushRef(L, info->tableRef);
  SetStaticMetatable(L, info);
  lua_pop(L, 1);
}

void PushNewBox(lua_State* L, const ClassInfo* cls) {
  void* mem = lua_newuserdata(L, sizeof(Box));
  auto* b = new (mem) Box();
  b->cls = cls;
  PushRef(L, cls->metatableRef);
  lua_setmetatable(L, -2);
}

}  // namespace

int NextTypeNumber() {
  static std::atomic<int> next{0};
  return next++;
}

const void* Box::Identity() const {
  void* p = Resolve();
  if (!p) return nullptr;
  if (kind == kHandle) return engine::ResolveObject(ref);
  return RootPointer(cls, p);
}

Box* ToBox(lua_State* L, int idx) {
  // Light userdata has length 0, so the size check also rules it out.
  auto* b = static_cast<Box*>(lua_touserdata(L, idx));
  if (!b || lua_objlen(L, idx) != sizeof(Box)) return nullptr;
  return b->magic == Box::kMagic ? b : nullptr;
}

namespace {
// StateData sits at a fixed array slot of the registry: the fastest lookup
// there is, and luaL_ref never hands out a slot below the array's length.
constexpr int kDataSlot = 1;
}  // namespace

StateData* Data(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kDataSlot);
  auto* d = static_cast<StateData*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return d;
}

void AttachData(lua_State* L, StateData* data) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, kDataSlot);
  bool free = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!free) std::abort();  // attached twice, or a Lua build that uses the slot itself
  lua_pushlightuserdata(L, data);
  lua_rawseti(L, LUA_REGISTRYINDEX, kDataSlot);

  // Weak-valued tables: the cache of boxes and the Lua functions held by delegates.
  for (int* ref : {&data->cacheRef, &data->functionsRef}) {
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    *ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_pushcfunction(L, &BoxEq);
  data->eqRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &BoxToString);
  data->toStringRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &BoxGc);
  data->gcRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_newtable(L);
  lua_pushcfunction(L, [](lua_State* L) -> int {
    auto* b = static_cast<FnBoxBase*>(lua_touserdata(L, 1));
    if (b && b->destroy) b->destroy(b);
    return 0;
  });
  lua_setfield(L, -2, "__gc");
  data->fnBoxMetaRef = luaL_ref(L, LUA_REGISTRYINDEX);

  // The common lookups of objects with properties (a method, a getter, a
  // setter, a static getter) stay in Lua, where the JIT compiles them into
  // the caller's trace; everything else (statics through instances, script
  // additions, errors) goes on to the C function that knows all the rules.
  // The member tables chain to their bases' by plain __index tables.
  static const char kMakers[] =
      "return function(methods, getters, slow)\n"
      "  return function(o, k)\n"
      "    local m = methods[k]\n"
      "    if m ~= nil then return m end\n"
      "    local g = getters[k]\n"
      "    if g ~= nil then return g(o) end\n"
      "    return slow(o, k)\n"
      "  end\n"
      "end,\n"
      "function(setters, slow)\n"
      "  return function(o, k, v)\n"
      "    local s = setters[k]\n"
      "    if s ~= nil then return s(o, v) end\n"
      "    return slow(o, k, v)\n"
      "  end\n"
      "end,\n"
      "function(getters, slow)\n"
      "  return function(t, k)\n"
      "    local g = getters[k]\n"
      "    if g ~= nil then return g() end\n"
      "    return slow(t, k)\n"
      "  end\n"
      "end,\n"
      // A number getter called through the FFI, which the JIT compiles into
      // the caller's trace (a C function called from a metamethod ends it);
      // NaN may mean the getter failed, and `failed` raises its error then.
      // The getter is passed as its number in the state's list (a light
      // userdata would not convert in a trace).
      "function(call, state, getter, failed)\n"
      "  return function()\n"
      "    local v = call(state, getter)\n"
      "    if v ~= v then return failed(getter, v) end\n"
      "    return v\n"
      "  end\n"
      "end\n";
  if (luaL_loadbuffer(L, kMakers, sizeof kMakers - 1, "=binding") != 0 || lua_pcall(L, 0, 4, 0) != 0) std::abort();
  data->numberGetterMakerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  data->staticIndexMakerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  data->instanceNewIndexMakerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  data->instanceIndexMakerRef = luaL_ref(L, LUA_REGISTRYINDEX);
}

namespace {

double CallNumberGetter(void* state, int getter) {
  NumberGetter* g = static_cast<StateData*>(state)->numberGetters[static_cast<size_t>(getter)];
  return g->read(g);
}

// After a number getter returned NaN: its error, if it failed, else the NaN.
int NumberGetterFailed(lua_State* L) {
  StateData* d = Data(L);
  NumberGetter* g = d->numberGetters[static_cast<size_t>(lua_tointeger(L, 1))];
  if (!d->getterFailed) {
    lua_settop(L, 2);
    return 1;
  }
  d->getterFailed = false;
  std::string what = std::move(d->getterError);
  PushCallFailure(L, *g, what.c_str());
  return lua_error(L);
}

// Whether the JIT compiles: without it (platforms that forbid it) an FFI call
// costs more than a C function's.
bool JitIsOn(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "jit");
  bool on = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, "status");
    on = lua_isfunction(L, -1) && lua_pcall(L, 0, 1, 0) == 0 && lua_toboolean(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return on;
}

// The FFI's pointer to CallNumberGetter, made once per state; false when the
// FFI or the JIT is not there (the getters stay C functions then).
bool PrepareNumberGetters(lua_State* L, StateData* d) {
  if (d->numberCallRef != LUA_NOREF) return true;
  if (!JitIsOn(L)) return false;
  static const char kCast[] =
      "local ffi, fn, state = ...\nreturn ffi.cast('double (*)(void *, int)', fn), ffi.cast('void *', state)\n";
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, "ffi");
  lua_remove(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_pushcfunction(L, &luaopen_ffi);
    if (lua_pcall(L, 0, 1, 0) != 0 || !lua_istable(L, -1)) {
      lua_pop(L, 1);
      return false;
    }
  }
  if (luaL_loadbuffer(L, kCast, sizeof kCast - 1, "=binding") != 0) {
    lua_pop(L, 2);
    return false;
  }
  lua_insert(L, -2);
  lua_pushlightuserdata(L, reinterpret_cast<void*>(&CallNumberGetter));
  lua_pushlightuserdata(L, d);
  if (lua_pcall(L, 3, 2, 0) != 0) {
    lua_pop(L, 1);
    return false;
  }
  d->numberStateRef = luaL_ref(L, LUA_REGISTRYINDEX);
  d->numberCallRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, &NumberGetterFailed);
  d->numberFailedRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return true;
}

}  // namespace

void NumberGetter::Fail(const char* what) {
  data->getterFailed = true;
  data->getterError = what;
}

bool PushNumberGetter(lua_State* L, NumberGetter* getter) {
  StateData* d = Data(L);
  if (!PrepareNumberGetters(L, d)) return false;
  getter->data = d;
  PushRef(L, d->numberGetterMakerRef);
  PushRef(L, d->numberCallRef);
  PushRef(L, d->numberStateRef);
  lua_pushinteger(L, static_cast<lua_Integer>(d->numberGetters.size()));
  PushRef(L, d->numberFailedRef);
  lua_call(L, 4, 1);
  d->numberGetters.push_back(getter);
  return true;
}

const ClassInfo* FindClass(const StateData* d, const void* tag) {
  auto it = d->byTag.find(tag);
  return it == d->byTag.end() ? nullptr : it->second;
}

const ClassInfo* FindClassByType(const StateData* d, std::type_index type) {
  auto it = d->byType.find(type);
  return it == d->byType.end() ? nullptr : it->second;
}

void PushHandle(lua_State* L, const StateData* d, const ClassInfo* cls, engine::ObjectRef ref) {
  PushRef(L, d->cacheRef);
  // Keyed by slot index (array part, the fastest lookup); a box of an
  // earlier object in the slot has another generation and is replaced.
  const int key = static_cast<int>(ref.index);
  lua_rawgeti(L, -1, key);
  // The cache holds only boxes, so no type check is needed.
  if (auto* b = static_cast<Box*>(lua_touserdata(L, -1)); b && b->ref == ref && b->cls == cls) {
    lua_replace(L, -2);
    return;
  }
  lua_pop(L, 1);
  PushNewBox(L, cls);
  Box* b = static_cast<Box*>(lua_touserdata(L, -1));
  b->kind = Box::kHandle;
  b->ref = ref;
  lua_pushvalue(L, -1);
  lua_rawseti(L, -3, key);
  lua_replace(L, -2);
}

void PushShared(lua_State* L, const StateData* d, const ClassInfo* cls, std::shared_ptr<void> owner, void* ptr,
                bool copy) {
  PushRef(L, d->cacheRef);
  lua_pushlightuserdata(L, ptr);
  lua_rawget(L, -2);
  if (auto* b = static_cast<Box*>(lua_touserdata(L, -1)); b && b->cls == cls && b->ptr == ptr && b->Resolve()) {
    lua_replace(L, -2);
    return;
  }
  lua_pop(L, 1);
  PushNewBox(L, cls);
  Box* b = static_cast<Box*>(lua_touserdata(L, -1));
  b->ptr = ptr;
  if (cls->luaOwns || copy) {
    b->kind = Box::kShared;
    b->shared = std::move(owner);
  } else {
    b->kind = Box::kWeak;
    b->weak = owner;
  }
  lua_pushlightuserdata(L, ptr);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);
  lua_replace(L, -2);
}

std::string TypeNameAt(lua_State* L, int idx) {
  if (Box* b = ToBox(L, idx)) return b->Resolve() ? b->cls->name : "destroyed " + b->cls->name;
  if (lua_type(L, idx) == LUA_TNONE) return "no value";
  return luaL_typename(L, idx);
}

// The position of the nearest Lua caller: errors of getters and setters run
// through __index/__newindex, so level 1 may be a C function.
void PushWhere(lua_State* L) {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    lua_getinfo(L, "Sl", &ar);
    if (ar.currentline > 0 && std::strcmp(ar.source, "=binding") != 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

void PushErrorText(lua_State* L, const std::string& text) {
  PushWhere(L);
  lua_pushlstring(L, text.data(), text.size());
  lua_concat(L, 2);
}

std::string FnBoxBase::Name() const { return table ? std::string(table) + "." + member : std::string(member); }

void PushArgCountError(lua_State* L, const FnBoxBase& fn, int min, int max, int got) {
  std::string expected = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  PushErrorText(L, fn.Name() + ": expected " + expected + (max == 1 ? " argument" : " arguments") + ", got " +
                       std::to_string(got));
}

void PushArgTypeError(lua_State* L, const FnBoxBase& fn, int argNo, const std::string& expected, int idx) {
  PushErrorText(L, fn.Name() + ": argument " + std::to_string(argNo) + " expected " + expected + ", got " +
                       TypeNameAt(L, idx));
}

void PushSelfError(lua_State* L, const FnBoxBase& fn, const std::string& expected, bool destroyed, int idx) {
  if (destroyed)
    PushErrorText(L, fn.Name() + ": attempt to use a destroyed " + expected);
  else
    PushErrorText(L, fn.Name() + ": self expected " + expected + ", got " + TypeNameAt(L, idx) + " (call it with ':')");
}

void PushCallFailure(lua_State* L, const FnBoxBase& fn, const char* what) { PushErrorText(L, fn.Name() + ": " + what); }

bool IsNullObject(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return true;
  Box* b = ToBox(L, idx);
  return b && !b->Resolve();
}

namespace detail {

void PushTablePath(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (size_t start = 0;;) {
    size_t dot = std::min(path.find('.', start), path.size());
    lua_pushlstring(L, path.data() + start, dot - start);
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    if (lua_istable(L, -1)) {
      lua_remove(L, -2);
    } else {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_insert(L, -2);
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    if (dot == path.size()) return;
    start = dot + 1;
  }
}

ClassInfo* TableInfo(lua_State* L, const std::string& path) {
  StateData* d = Data(L);
  ClassInfo*& slot = d->libraries[path];
  if (!slot) {
    slot = &d->classes.emplace_back();
    slot->name = path;
    InitTables(L, slot);
  }
  return slot;
}

ClassInfo* NewClass(lua_State* L, const std::string& path, const void* tag, std::type_index type, int number) {
  StateData* d = Data(L);
  ClassInfo* info = &d->classes.emplace_back();
  info->name = path;
  info->tag = tag;
  d->byTag[tag] = info;
  d->byType.emplace(type, info);
  if (d->byNumber.size() <= static_cast<size_t>(number)) d->byNumber.resize(number + 1);
  d->byNumber[number] = info;
  InitTables(L, info);
  info->gettersRef = NewTableRef(L);
  info->settersRef = NewTableRef(L);
  info->methodsRef = NewTableRef(L);

  lua_createtable(L, 0, 5);
  lua_pushliteral(L, "__index");
  PushRef(L, info->tableRef);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__newindex");
  PushInstanceNewIndex(L, info);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__eq");
  PushRef(L, d->eqRef);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__tostring");
  PushRef(L, d->toStringRef);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__gc");
  PushRef(L, d->gcRef);
  lua_rawset(L, -3);
  info->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return info;
}

void SetBase(lua_State* L, ClassInfo* cls, ClassInfo* base) {
  if (cls->base == base) return;  // said again
  cls->base = base;
  base->derived.push_back(cls);
  // The member tables hold the base's members too (copied down), so a
  // lookup needs no chain of tables.
  for (Members m : {Members::Methods, Members::Getters, Members::Setters}) Inherit(L, cls, base, m);
  if (base->hasGetters) UsePropertyIndex(L, cls);
  if (base->hasSetters) UseSetterNewIndex(L, cls);
}

void SetFunction(lua_State* L, ClassInfo* info, const char* name) {
  lua_pushstring(L, name);
  int key = lua_gettop(L);
  PushRef(L, info->tableRef);
  lua_pushvalue(L, key);
  lua_pushvalue(L, key - 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  if (info->methodsRef != LUA_NOREF) {
    lua_pushvalue(L, key - 1);
    SetMember(L, info, Members::Methods, key);
  }
  lua_pop(L, 2);
}

void SetProperty(lua_State* L, ClassInfo* info, const char* name, bool hasSetter, bool isStatic) {
  lua_pushstring(L, name);
  int key = lua_gettop(L);
  for (bool getter : {true, false}) {
    if (!getter && !hasSetter) break;
    lua_pushvalue(L, getter ? key - 1 : key - 2);
    if (isStatic) {
      PushRef(L, StaticMembersRef(L, info, getter));
      lua_pushvalue(L, key);
      lua_pushvalue(L, -3);
      lua_rawset(L, -3);
      lua_pop(L, 2);
    } else {
      SetMember(L, info, getter ? Members::Getters : Members::Setters, key);
    }
  }
  lua_pop(L, hasSetter ? 3 : 2);
  if (isStatic) return;
  UsePropertyIndex(L, info);
  if (hasSetter) UseSetterNewIndex(L, info);
}

void PushDelegateConstructor(lua_State* L, const char* table, const char* name) {
  lua_pushfstring(L, "%s.%s", table, name);
  lua_pushcclosure(L, &DelegateConstructor, 1);
}

void NewEnum(lua_State* L, const std::string& path) {
  PushTablePath(L, path);
  if (lua_getmetatable(L, -1)) {  // registered before
    lua_pop(L, 2);
    return;
  }
  lua_newtable(L);  // the values, behind __index so that assignment is refused
  lua_pushliteral(L, "IntToEnum");
  lua_pushlstring(L, path.data(), path.size());
  lua_pushcclosure(L, &IntToEnum, 1);
  lua_rawset(L, -3);
  lua_newtable(L);
  lua_pushliteral(L, "__index");
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pushliteral(L, "__newindex");
  lua_pushlstring(L, path.data(), path.size());
  lua_pushcclosure(L, &EnumNewIndex, 1);
  lua_rawset(L, -3);
  lua_setmetatable(L, -3);
  lua_pop(L, 2);
}

void SetEnumValue(lua_State* L, const std::string& path, std::string_view name, lua_Number value) {
  PushTablePath(L, path);
  lua_getmetatable(L, -1);
  lua_pushliteral(L, "__index");
  lua_rawget(L, -2);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushnumber(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 3);
}

}  // namespace detail

StaticLibraryBuilder::StaticLibraryBuilder(State& state, std::string path) : TableBuilder(state, std::move(path)) {
  bool isNew = !Data(L_)->libraries.count(path_);
  info_ = detail::TableInfo(L_, path_);
  if (isNew) Record("", MemberKind::StaticLibrary, 0, 0, nullptr);
}

}  // namespace lua

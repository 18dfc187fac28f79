/*
 * Creates and closes a Lua state, runs chunks, modules and functions in it, and keeps Lua values
 * alive for C++ through registry slots. DoString, DoFile and Require end in Call, which runs the
 * function under the traceback handler and turns an error into a logged, failed Result. References
 * share a Life record with the state: Close clears its L before the state goes, and they test that
 * pointer before touching the registry. The bookkeeping has to be attached before anything looks
 * it up with Data(L).
 */
#include "lua/state.h"

#include "engine/component.h"
#include "lua/builtin_modules.h"
#include "lua/file_loader.h"
#include "lua/function_ref.h"
#include "lua/script_print.h"
#include "util/log_utils.h"

namespace lua {
namespace {

// Message handler of protected calls: the message plus a traceback.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) {
    // An error object with __tostring returns its own text here, without a traceback.
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) return 1;
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

void LogFailure(const std::string& message) { LogUtils::LogError("Lua error: {0}", message); }

// Copies the message before the pop, after which Lua may collect the string; the explicit length
// keeps embedded zeros.
std::string PopMessage(lua_State* L) {
  size_t n = 0;
  const char* s = lua_tolstring(L, -1, &n);
  std::string m = s ? std::string(s, n) : std::string("(error object is not a string)");
  lua_pop(L, 1);
  return m;
}

}  // namespace

void PushTraceback(lua_State* L) { lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->tracebackRef); }

// ---- State ----

State::State(FileLoader* loader) : L_(luaL_newstate()), data_(std::make_unique<StateData>(L_)) {
  data_->life->L = L_;
  data_->life->data = data_.get();
  data_->loader = loader;
  AttachData(L_, data_.get());  // first, while the registry's array is empty
  luaL_openlibs(L_);
  InstallPrint(L_);
  lua_pushcfunction(L_, &Traceback);
  data_->tracebackRef = luaL_ref(L_, LUA_REGISTRYINDEX);
  if (loader) loader->Install(L_);
  PreloadBuiltinModules(L_);
}

State::~State() { Close(); }

void State::Close() {
  if (!L_) return;
  // Everything that outlives the state (delegates, loopers, refs) sees null first.
  data_->life->L = nullptr;
  // lua_close runs __gc metamethods; data_ is still alive at this point, so they can reach the
  // bookkeeping.
  lua_close(L_);
  L_ = nullptr;
}

Result State::Start() {
  std::optional<Ref> routine = Require("routine");
  return routine ? Result::Ok() : Result::Fail("the routine helpers did not load");
}

Result State::Call(int nargs, int nresults) {
  // With a function and two arguments as the whole stack, the top is 3 and base is 1. The handler
  // is inserted at 1, moving the function to 2, and removing slot 1 after the call leaves just the
  // results or the message.
  int base = lua_gettop(L_) - nargs;  // the function's slot
  PushTraceback(L_);
  lua_insert(L_, base);
  int status = lua_pcall(L_, nargs, nresults, base);
  lua_remove(L_, base);
  if (status == 0) return Result::Ok();
  std::string message = PopMessage(L_);
  LogFailure(message);
  return Result::Fail(message);
}

Result State::DoString(std::string_view code, const std::string& chunkName) {
  if (luaL_loadbuffer(L_, code.data(), code.size(), chunkName.c_str()) != 0) {
    std::string message = PopMessage(L_);
    LogFailure(message);
    return Result::Fail(message);
  }
  return Call(0, 0);
}

Result State::DoFile(const std::string& fileName) {
  int status = data_->loader ? data_->loader->LoadChunk(L_, fileName) : luaL_loadfile(L_, fileName.c_str());
  if (status != 0) {
    std::string message = PopMessage(L_);
    if (status == LUA_ERRFILE && data_->loader) message = "cannot open " + fileName + ":" + message;
    LogFailure(message);
    return Result::Fail(message);
  }
  return Call(0, 0);
}

bool State::HasGlobalFunction(const char* name) const {
  lua_getglobal(L_, name);
  bool is = lua_type(L_, -1) == LUA_TFUNCTION;
  lua_pop(L_, 1);
  return is;
}

std::optional<Ref> State::Require(const std::string& module, Result* error) {
  lua_getglobal(L_, "require");
  lua_pushlstring(L_, module.data(), module.size());
  Result r = Call(1, 1);
  if (error) *error = r;
  if (!r) return std::nullopt;
  Ref ref(L_, -1);
  lua_pop(L_, 1);
  return ref;
}

void State::SetRoutineOwner(engine::Behaviour* owner) { data_->routineOwner = owner; }

// ---- Ref ----

Ref::Ref(lua_State* L, int idx) : life_(Data(L)->life) {
  lua_pushvalue(L, idx);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

Ref::Ref(Ref&& o) noexcept : life_(std::move(o.life_)), ref_(o.ref_) { o.ref_ = LUA_NOREF; }

Ref& Ref::operator=(Ref&& o) noexcept {
  if (this != &o) {
    // The old slot is released first, or it would stay taken in the registry until the state
    // closes.
    Release();
    life_ = std::move(o.life_);
    ref_ = o.ref_;
    o.ref_ = LUA_NOREF;
  }
  return *this;
}

Ref::~Ref() { Release(); }

void Ref::Release() {
  if (life_ && life_->L && ref_ != LUA_NOREF) luaL_unref(life_->L, LUA_REGISTRYINDEX, ref_);
  ref_ = LUA_NOREF;
}

void Ref::Push(lua_State* L) const {
  if (valid()) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  else lua_pushnil(L);
}

int Ref::type() const {
  if (!valid()) return LUA_TNIL;
  Push(life_->L);
  int t = lua_type(life_->L, -1);
  lua_pop(life_->L, 1);
  return t;
}

Result Ref::CallMethod(const std::string& name) const {
  if (!valid()) return Result::Fail("the Lua state is closed");
  lua_State* L = life_->L;
  int top = lua_gettop(L);
  Push(L);
  if (!lua_istable(L, -1)) {
    lua_settop(L, top);
    return Result::Fail("not a table");
  }
  lua_getfield(L, -1, name.c_str());
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return Result::Fail("no function " + name);
  }
  // The stack goes from table, function to table, handler, function, table: the last one is the
  // self argument, and the handler is then at -3.
  PushTraceback(L);
  lua_insert(L, -2);
  lua_pushvalue(L, -3);
  int status = lua_pcall(L, 1, 0, -3);
  Result r = Result::Ok();
  if (status != 0) {
    r = Result::Fail(PopMessage(L));
    LogFailure(r.error);
  }
  lua_settop(L, top);
  return r;
}

// ---- FunctionRef ----

FunctionRef::FunctionRef(lua_State* L, int idx) : life_(Data(L)->life), identity_(lua_topointer(L, idx)) {
  lua_pushvalue(L, idx);
  ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
  // Remember the function by address so a delegate can be pushed back as it.
  lua_rawgeti(L, LUA_REGISTRYINDEX, Data(L)->functionsRef);
  lua_pushlightuserdata(L, const_cast<void*>(identity_));
  // Two values were pushed since idx was given, so a relative -1 is now -3. Absolute indices and
  // pseudo-indices do not shift.
  lua_pushvalue(L, idx < 0 && idx > LUA_REGISTRYINDEX ? idx - 2 : idx);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

FunctionRef::~FunctionRef() {
  if (life_->L) luaL_unref(life_->L, LUA_REGISTRYINDEX, ref_);
}

// Unlike Call, this leaves the handler on the stack, because its slot belongs to the caller.
bool FunctionRef::Protected(lua_State* L, int nargs, int nresults, int handler, std::string* error) {
  if (lua_pcall(L, nargs, nresults, handler) == 0) return true;
  std::string message = PopMessage(L);
  LogFailure(message);
  if (error) *error = std::move(message);
  return false;
}

// Finds the function by its address in the weak table. Returns false, with nothing pushed, when
// the key belongs to another state or the function has been collected.
bool PushLuaFunctionByKey(lua_State* L, const engine::DelegateKey& key) {
  StateData* d = Data(L);
  if (key.target != d->life.get() || !key.function) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, d->functionsRef);
  lua_pushlightuserdata(L, const_cast<void*>(key.function));
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace lua

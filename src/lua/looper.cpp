/*
 * Passes the frame callbacks of a behaviour on to Lua globals through CallTick, which looks the
 * function up at each tick, so scripts can define or replace it while running. Each callback has
 * its own error filter, and Update and FixedUpdate skip the tick when no player is current.
 */
#include "lua/looper.h"

#include "engine/player.h"

namespace lua {
namespace {

// Calls a global function with number arguments, protected; absent is a no-op.
template <class... N>
void CallTick(const std::shared_ptr<Life>& life, RepeatFilter& errors, const char* name, N... numbers) {
  lua_State* L = life ? life->L : nullptr;
  if (!L) return;
  lua_getglobal(L, name);
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    lua_pop(L, 1);
    return;
  }
  int base = lua_gettop(L);
  PushTraceback(L);
  // Moves the handler below the function, to index base, where it stays put while the arguments go
  // on top and can be removed last.
  lua_insert(L, base);
  (lua_pushnumber(L, static_cast<lua_Number>(numbers)), ...);
  if (lua_pcall(L, static_cast<int>(sizeof...(N)), 0, base) != 0) {
    const char* msg = lua_tostring(L, -1);
    errors.Failed(msg ? msg : "?");
    lua_pop(L, 1);
  }
  lua_remove(L, base);
}

const engine::Time* Clock() {
  engine::Player* p = engine::Player::Current();
  return p ? &p->time() : nullptr;
}

}  // namespace

void Looper::Update() {
  if (const engine::Time* t = Clock()) CallTick(life_, updateErrors_, "Update", t->deltaTime, t->unscaledDeltaTime);
}

void Looper::LateUpdate() { CallTick(life_, lateUpdateErrors_, "LateUpdate"); }

void Looper::FixedUpdate() {
  if (const engine::Time* t = Clock()) CallTick(life_, fixedUpdateErrors_, "FixedUpdate", t->fixedDeltaTime);
}

}  // namespace lua

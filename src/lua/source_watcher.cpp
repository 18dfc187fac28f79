#include "lua/source_watcher.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "lua/state_data.h"
#include "util/log_utils.h"

namespace lua {
namespace fs = std::filesystem;

namespace {

std::string PopMessage(lua_State* L) {
  const char* s = lua_tostring(L, -1);
  std::string m = s ? s : "(error object is not a string)";
  lua_pop(L, 1);
  return m;
}

// "game/ui/login.lua" → "game.ui.login", the name require stored it under.
std::string ModuleName(std::string relative) {
  if (relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".lua") == 0) relative.resize(relative.size() - 4);
  std::replace(relative.begin(), relative.end(), '/', '.');
  return relative;
}

// The chunk on the top of the stack, called with `nargs` arguments below it
// replaced by its one result; false with the message (traceback included).
bool CallChunk(lua_State* L, int nargs, std::string* error) {
  int base = lua_gettop(L) - nargs;
  PushTraceback(L);
  lua_insert(L, base);
  int status = lua_pcall(L, nargs, 1, base);
  lua_remove(L, base);
  if (status == 0) return true;
  *error = PopMessage(L);
  return false;
}

// The new chunk's functions refer to its own module table through their
// upvalues ("local M = {}"); pointing those at the table the game holds makes
// the new code work on the old data. Upvalues are shared by the closures of
// one chunk, so one rebinding serves all of them.
void RebindUpvalues(lua_State* L, int fn, int fresh, int old) {
  for (int i = 1; lua_getupvalue(L, fn, i) != nullptr; ++i) {
    const bool isModule = lua_rawequal(L, -1, fresh) != 0;
    lua_pop(L, 1);
    if (!isModule) continue;
    lua_pushvalue(L, old);
    lua_setupvalue(L, fn, i);
  }
}

bool ReadBytes(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

}  // namespace

Result ReloadSource(lua_State* L, const std::string& relativeName, const std::string& text, bool* compiled) {
  const int top = lua_gettop(L);
  // The same chunk name the file loader gives, so that messages read alike.
  const std::string chunk = "@" + relativeName;
  if (compiled) *compiled = false;
  if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) return Result::Fail(PopMessage(L));
  if (compiled) *compiled = true;
  std::string error;
  if (relativeName == "Main.lua") {
    bool ok = CallChunk(L, 0, &error);
    lua_settop(L, top);
    return ok ? Result::Ok() : Result::Fail(error);
  }
  const std::string module = ModuleName(relativeName);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  const int loaded = lua_gettop(L);
  lua_getfield(L, loaded, module.c_str());
  const int old = lua_gettop(L);
  if (lua_isnil(L, old)) {
    lua_settop(L, top);  // not required yet: require will read the new file
    return Result::Ok();
  }
  lua_pushvalue(L, top + 1);  // the chunk
  lua_pushlstring(L, module.data(), module.size());
  if (!CallChunk(L, 1, &error)) {
    lua_settop(L, top);
    return Result::Fail(error);
  }
  const int fresh = lua_gettop(L);
  if (lua_istable(L, old) && lua_istable(L, fresh)) {
    // Functions move into the table the game holds; data stays as it is.
    lua_pushnil(L);
    while (lua_next(L, fresh) != 0) {
      if (lua_isfunction(L, -1)) RebindUpvalues(L, lua_gettop(L), fresh, old);
      lua_pushvalue(L, -2);
      lua_rawget(L, old);
      const bool replace = lua_isfunction(L, -2) || lua_isnil(L, -1);
      lua_pop(L, 1);
      if (replace) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, old);
      } else {
        lua_pop(L, 1);
      }
    }
  } else {
    if (lua_isnil(L, fresh)) {
      lua_pop(L, 1);
      lua_pushboolean(L, 1);
    }
    lua_setfield(L, loaded, module.c_str());
  }
  lua_settop(L, top);
  return Result::Ok();
}

// ---- SourceWatcher ----

SourceWatcher::SourceWatcher(std::string folder, size_t maxFiles) : folder_(std::move(folder)), maxFiles_(maxFiles) {}

std::map<std::string, SourceWatcher::Seen> SourceWatcher::Scan() const {
  std::map<std::string, Seen> found;
  std::error_code ec;
  auto it = fs::recursive_directory_iterator(folder_, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != ".lua") continue;
    if (found.size() >= maxFiles_) break;
    Seen s;
    s.time = it->last_write_time(ec);
    s.size = it->file_size(ec);
    found.emplace(fs::relative(it->path(), folder_, ec).generic_string(), std::move(s));
  }
  return found;
}

void SourceWatcher::Snapshot() {
  files_ = Scan();
  for (auto& [name, seen] : files_) ReadBytes(fs::path(folder_) / name, &seen.bytes);
  if (files_.size() >= maxFiles_)
    LogUtils::LogWarning("live reload: watching only the first {0} Lua files of {1}", maxFiles_, folder_);
}

std::vector<std::string> SourceWatcher::Poll() {
  std::vector<std::string> changed;
  std::map<std::string, Seen> now = Scan();
  for (auto& [name, seen] : now) {
    auto before = files_.find(name);
    if (before != files_.end() && before->second.time == seen.time && before->second.size == seen.size) {
      seen.bytes = std::move(before->second.bytes);
      continue;
    }
    // A new time alone (an editor saving unchanged bytes) is no change.
    ReadBytes(fs::path(folder_) / name, &seen.bytes);
    if (before == files_.end() || before->second.bytes != seen.bytes) changed.push_back(name);
  }
  files_ = std::move(now);
  return changed;
}

// ---- LiveReload ----

void LiveReload::Bind(State& state, std::string folder, size_t maxFiles) {
  life_ = state.life();
  watcher_ = std::make_unique<SourceWatcher>(std::move(folder), maxFiles);
  watcher_->Snapshot();
  LogUtils::Log("live reload: watching the Lua files of {0}", watcher_->folder());
}

void LiveReload::Update() {
  auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(static_cast<int>(kPollSeconds * 1000));
  PollNow();
}

void LiveReload::PollNow() {
  if (!watcher_ || !life_ || !life_->L) return;
  for (const std::string& name : watcher_->Poll()) {
    std::string text;
    if (!ReadBytes(fs::path(watcher_->folder()) / name, &text)) continue;  // removed meanwhile
    bool compiled = false;
    Result r = ReloadSource(life_->L, name, text, &compiled);
    if (!r && !compiled) {
      LogUtils::LogError("live reload: {0} refused, the running code is unchanged: {1}", name, r.error);
      continue;
    }
    if (!r) {
      LogUtils::LogError("live reload: {0} raised an error while it ran again: {1}", name, r.error);
      continue;
    }
    LogUtils::Log("live reload: {0} reloaded", name);
    if (onReloaded) onReloaded(name);
  }
}

}  // namespace lua

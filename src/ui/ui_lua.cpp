#include "ui/ui_lua.h"

#include "lua/class_builder.h"
#include "ui/arabic_utils.h"
#include "util/utf8.h"

namespace {

// A character from Lua: a code point number or a text of one character.
char32_t CheckChar(lua_State* L, int index, const char* function) {
  if (lua_type(L, index) == LUA_TNUMBER) return static_cast<char32_t>(lua_tonumber(L, index));
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    std::u32string cps = util::ToCodePoints(std::string_view(text, length));
    if (cps.size() == 1) return cps[0];
  }
  luaL_error(L, "%s: argument %d expected a character (a code point or a one-character string), got %s", function,
             index, luaL_typename(L, index));
  return 0;
}

// A character back to Lua in the kind it came as.
void PushCharLike(lua_State* L, int like, char32_t c) {
  if (lua_type(L, like) == LUA_TNUMBER) {
    lua_pushnumber(L, static_cast<lua_Number>(c));
  } else {
    std::string text;
    util::AppendUtf8(text, c);
    lua_pushlstring(L, text.data(), text.size());
  }
}

// ArabicUtils.ContainsInArray(array, char): array is a Lua table of
// characters; the index is counted from 0, as the array's own.
int ContainsInArray(lua_State* L) {
  if (lua_type(L, 1) != LUA_TTABLE)
    return luaL_error(L, "ArabicUtils.ContainsInArray: argument 1 expected table, got %s", luaL_typename(L, 1));
  char32_t wanted = CheckChar(L, 2, "ArabicUtils.ContainsInArray");
  std::u32string array;
  for (int i = 1, n = static_cast<int>(lua_objlen(L, 1)); i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    array += CheckChar(L, lua_gettop(L), "ArabicUtils.ContainsInArray");
    lua_pop(L, 1);
  }
  lua_pushinteger(L, ArabicUtils::ContainsInArray(array, wanted));
  return 1;
}

int GetExChar(lua_State* L) {
  char32_t c = CheckChar(L, 1, "ArabicUtils.GetExChar");
  auto form = static_cast<int>(luaL_checkinteger(L, 2));
  PushCharLike(L, 1, form < 0 || form > 3 ? c : ArabicUtils::GetExChar(c, static_cast<UyHarp>(form)));
  return 1;
}

}  // namespace

void RegisterUiClasses(lua::State& s) {
  lua::StaticLibraryBuilder(s, "ArabicUtils")
      .RawFunction("ContainsInArray", &ContainsInArray, "(table chars, char c) -> number")
      .RawFunction("GetExChar", &GetExChar, "(char c, UyHarp form) -> char")
      .StaticFunction("ToEx", [](const std::string& w) { return ArabicUtils::ToEx(std::string_view(w)); })
      .StaticFunction("ProLA_HAMZE", [](const std::string& w) { return ArabicUtils::ProLA_HAMZE(std::string_view(w)); })
      .StaticFunction("ToBase", [](const std::string& t) { return ArabicUtils::ToBase(std::string_view(t)); })
      .StaticFunction("ToSelawen", [](const std::string& w) { return ArabicUtils::ToSelawen(std::string_view(w)); });
  lua::EnumBuilder<UyHarp>(s, "UyHarp")
      .Value("BASH", UyHarp::BASH)
      .Value("OTTURA", UyHarp::OTTURA)
      .Value("AHIR", UyHarp::AHIR)
      .Value("YALGHUZ", UyHarp::YALGHUZ);
}

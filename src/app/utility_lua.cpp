// The utilities' script-visible classes. They live with the application
// core because the binding layer itself logs through LogUtils.
#include <lua.hpp>

#include "app/app_lua.h"
#include "lua/class_builder.h"
#include "lua/state.h"
#include "util/date_utils.h"
#include "util/engine_obj_extention.h"
#include "util/id_utils.h"
#include "util/log_utils.h"
#include "util/math_utils.h"
#include "util/random_helper.h"
#include "util/string_utils.h"

namespace {

// The values after the format (from `first` on) as their Lua texts.
std::vector<std::string> ArgTexts(lua_State* L, int first) {
  std::vector<std::string> out;
  // The top is read before anything is pushed, so the loop covers just the caller's arguments:
  // with a format, two values and first = 2 it visits slots 2 and 3. With no values the result is
  // empty.
  int top = lua_gettop(L);
  lua_getglobal(L, "tostring");
  for (int i = first; i <= top; ++i) {
    // lua_call consumes the function it runs, so a copy is pushed each round and the original
    // stays below for the next one.
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t n = 0;
    // The length is taken too because a Lua string may hold zero bytes. A result that is neither
    // string nor number gives null, and an empty text then keeps later values at their positions.
    // The bytes are copied before the pop, as the pointer is good only while the value is on the
    // stack.
    const char* s = lua_tolstring(L, -1, &n);
    out.emplace_back(s ? std::string(s, n) : std::string());
    lua_pop(L, 1);
  }
  // Drops the tostring function, leaving the stack as it was on entry.
  lua_pop(L, 1);
  return out;
}

// The format argument, or a Lua error naming the function.
const char* Format(lua_State* L, const char* function) {
  // A number is let through because lua_tostring turns it into a string in its own slot. The
  // returned pointer depends on slot 1 staying on the stack, so callers leave it there until the
  // text is formatted.
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)
    luaL_error(L, "%s: argument 1 expected string, got %s", function, luaL_typename(L, 1));
  return lua_tostring(L, 1);
}

// The level is a template argument, so each level becomes a plain function that can be registered
// by address; it also picks the name shown in argument errors.
template <engine::LogLevel Level>
int LogAt(lua_State* L) {
  const char* format = Format(L, Level == engine::LogLevel::Info      ? "LogUtils.Log"
                                 : Level == engine::LogLevel::Warning ? "LogUtils.LogWarning"
                                                                      : "LogUtils.LogError");
  LogUtils::WriteFromScript(Level, util::FormatPositional(format, ArgTexts(L, 2)));
  return 0;
}

// Slot 2 must be a colour, so the values begin at slot 3. The colour is applied to the format
// before the placeholders are filled, so argument texts do not pass through ColorMarkup.
int LogInColor(lua_State* L) {
  const char* format = Format(L, "LogUtils.LogInColor");
  engine::ColorF c;
  if (!lua::Stack<engine::ColorF>::Get(L, 2, c)) return luaL_error(L, "LogUtils.LogInColor: argument 2 expected a colour {r=, g=, b=, a=}");
  LogUtils::WriteFromScript(engine::LogLevel::Info,
                            util::FormatPositional(LogUtils::ColorMarkup(format, c), ArgTexts(L, 3)));
  return 0;
}

// Hands the raw stack slot to the binding layer's null test, so the argument is not converted to a
// C++ type first.
int IsNull(lua_State* L) {
  lua_pushboolean(L, lua::IsNullObject(L, 1));
  return 1;
}

}  // namespace

void RegisterUtilityClasses(lua::State& s) {
  lua::ClassBuilder<util::DateTime>(s, "DateTime")
      .Property("Year", [](util::DateTime& d) { return d.year(); })
      .Property("Month", [](util::DateTime& d) { return d.month(); })
      .Property("Day", [](util::DateTime& d) { return d.day(); })
      .Property("Hour", [](util::DateTime& d) { return d.hour(); })
      .Property("Minute", [](util::DateTime& d) { return d.minute(); })
      .Property("Second", [](util::DateTime& d) { return d.second(); })
      .Property("Millisecond", [](util::DateTime& d) { return d.millisecond(); })
      .Method("ToString", [](util::DateTime& d) { return d.ToString(); })
      .ToString([](util::DateTime& d) { return d.ToString(); });
  lua::StaticLibraryBuilder(s, "DateUtils")
      .StaticFunction("UnixStampToDate", [](double seconds) { return DateUtils::UnixStampToDate(seconds); })
      .StaticFunction("GetUnixStampDateStr", [](double seconds) { return DateUtils::GetUnixStampDateStr(seconds); })
      .StaticFunction("DateToUnixStamp", [](std::shared_ptr<util::DateTime> d) {
        // A null date gives 0 instead of being dereferenced.
        return d ? DateUtils::DateToUnixStamp(*d) : 0.0;
      })
      .StaticFunction("GetUnixStampNow", [] { return DateUtils::GetUnixStampNow(); })
      .StaticFunction("GetCurDateTimeStr", [] { return DateUtils::GetCurDateTimeStr(); })
      .StaticFunction("GetNowSeconds", [] { return DateUtils::GetNowSeconds(); })
      .StaticFunction("ClientNow", [] { return DateUtils::ClientNow(); });
  // These take any number of values, so they read the Lua stack themselves instead of having their
  // arguments converted from a fixed signature.
  lua::StaticLibraryBuilder(s, "LogUtils")
      .RawFunction("LogWarning", &LogAt<engine::LogLevel::Warning>, "(string, ...)")
      .RawFunction("LogError", &LogAt<engine::LogLevel::Error>, "(string, ...)")
      .RawFunction("Log", &LogAt<engine::LogLevel::Info>, "(string, ...)")
      .RawFunction("LogInColor", &LogInColor, "(string, Color, ...)");
  lua::StaticLibraryBuilder(s, "IdUtils")
      .StaticFunction("GetNewUintId", [] { return IdUtils::GetNewUintId(); })
      .StaticFunction("GetNewGuid", [] { return IdUtils::GetNewGuid(); })
      .StaticFunction("GenerateId", [] { return IdUtils::GenerateId(); })
      // Two results, as an out-argument reads in Lua: valid, ofAge.
      .StaticFunction("CheckIDCard", [](const std::string& number) {
        bool ofAge = false;
        bool valid = IdUtils::CheckIDCard(number, ofAge);
        return std::tuple<bool, bool>(valid, ofAge);
      });
  lua::ClassBuilder<StringUtils>(s, "StringUtils")
      .Constructor<>()
      .StaticFunction("ContainChineseMark", [](const std::string& t) { return StringUtils::ContainChineseMark(t); })
      .StaticFunction("ContainEmoj", [](const std::string& t) { return StringUtils::ContainEmoj(t); })
      .StaticFunction("IsChinese", [](std::optional<std::string> t) { return StringUtils::IsChinese(t.value_or("")); })
      .StaticFunction("ParseDictionary", [](const std::string& t) {
        std::string error;
        auto map = StringUtils::ParseDictionary(t, &error);
        // A failed parse leaves as an exception carrying the parser's own message, so the
        // dereference below is reached only with a map.
        if (!map) throw std::invalid_argument(error);
        return *map;
      });
  lua::ClassBuilder<MathUtils>(s, "MathUtils")
      .Constructor<>()
      .StaticFunction("Truncate", [](double n, int digits) { return MathUtils::Truncate(n, digits); });
  lua::ClassBuilder<RandomHelper>(s, "RandomHelper")
      .Constructor<>()
      .StaticFunction("RangeInt", [](int min, int max) { return RandomHelper::RangeInt(min, max); });
  lua::StaticLibraryBuilder(s, "EngineObjExtention").RawFunction("IsNull", &IsNull, "(object) -> boolean");
}

/*
 * Exposes character helpers and event listeners to Lua, and registers the widgets as template
 * types. Functions dealing in single characters work on the Lua stack by hand, because a character
 * may arrive as a number or as text and goes back in the same kind. Listener events pass through
 * one adapter that makes a chain of handlers look like a plain assignable variable. The two class
 * registration functions are separate because the components name engine classes as their bases,
 * while the helpers need none.
 */
#include "ui/ui_lua.h"

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/utf8.h"
#include "lua/class_builder.h"
#include "ui/arabic_utils.h"
#include "ui/lists_lua.h"
#include "ui/lumo_listeners.h"
#include "ui/widgets_lua.h"
#include "util/utf8.h"

namespace {

// A character from Lua: a code point number or a text of one character.
char32_t CheckChar(lua_State* L, int index, const char* function) {
  // The exact type is tested because Lua converts between numbers and numeric strings: the text
  // "5" must mean the character 5, not code point 5.
  if (lua_type(L, index) == LUA_TNUMBER) return static_cast<char32_t>(lua_tonumber(L, index));
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    std::u32string cps = util::ToCodePoints(std::string_view(text, length));
    // Counted in code points, not bytes, so a two-byte Arabic letter passes. Empty text and text
    // of several characters fall through to the error.
    if (cps.size() == 1) return cps[0];
  }
  luaL_error(L, "%s: argument %d expected a character (a code point or a one-character string), got %s", function,
             index, luaL_typename(L, index));
  // Not reached, since luaL_error does not return; it only gives the function a value on every
  // path.
  return 0;
}

// A character back to Lua in the kind it came as.
void PushCharLike(lua_State* L, int like, char32_t c) {
  // `like` is the stack index of the original argument, which must still hold it. Pushing the
  // result does not move it as long as the index is counted from the bottom.
  if (lua_type(L, like) == LUA_TNUMBER) {
    lua_pushnumber(L, static_cast<lua_Number>(c));
  } else {
    std::string text;
    engine::AppendUtf8(text, c);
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
  // Lua tables count from 1 while the collected string counts from 0, so a character found in
  // table slot 2 is reported as 1.
  for (int i = 1, n = static_cast<int>(lua_objlen(L, 1)); i <= n; ++i) {
    lua_rawgeti(L, 1, i);
    // The element just pushed is checked by its own stack position. With two arguments that is 3,
    // which is the number an error about a bad element shows.
    array += CheckChar(L, lua_gettop(L), "ArabicUtils.ContainsInArray");
    // Popped on each round, so the stack does not grow with the length of the table.
    lua_pop(L, 1);
  }
  lua_pushinteger(L, ArabicUtils::ContainsInArray(array, wanted));
  return 1;
}

// Gives the character's form for a position. A form outside 0 to 3 is no error: the character
// comes back unchanged, so form 4 returns its input. The range is tested before the cast, so the
// lookup is given nothing outside it.
int GetExChar(lua_State* L) {
  char32_t c = CheckChar(L, 1, "ArabicUtils.GetExChar");
  auto form = static_cast<int>(luaL_checkinteger(L, 2));
  PushCharLike(L, 1, form < 0 || form > 3 ? c : ArabicUtils::GetExChar(c, static_cast<UyHarp>(form)));
  return 1;
}

// A handler chain as a script variable: assigning a function makes it the
// chain's only handler (nil empties it); reading gives a function that runs
// the chain while its listener lives, or nil when the chain is empty.
template <class L, class... A>
struct ChainVariable {
  using Chain = engine::HandlerChain<A...>;
  using Fn = engine::Delegate<void(A...)>;
  // Points to a member of the class, not to one listener's chain, so one adapter serves every
  // instance of L.
  Chain L::*chain;
  auto Getter() const {
    // The member pointer is copied into the lambda instead of being reached through `this`,
    // because the adapter is a local of BindChain and is gone when a script uses the property.
    return [chain = chain](L& listener) -> std::optional<Fn> {
      if ((listener.*chain).empty()) return std::nullopt;
      engine::Handle<L> owner(&listener);
      // Holds no copy of the handlers: a call runs whatever the chain contains at that time. The
      // handle turns the call into a no-op once the listener is destroyed, so a script may keep
      // the function longer than the listener.
      return Fn([owner, chain](A... args) {
        if (L* l = owner.Get()) (l->*chain).Invoke(args...);
      });
    };
  }
  auto Setter() const {
    return [chain = chain](L& listener, std::optional<Fn> fn) {
      (listener.*chain).Clear();
      // A missing value and an empty delegate are treated alike: both leave the chain cleared
      // above.
      if (fn && *fn) (listener.*chain).Add(std::move(*fn));
    };
  }
};

// The handler's argument types are deduced from the member pointer, so chains with different
// signatures can share this function.
template <class L, class B, class... A>
void BindChain(B& builder, const char* name, engine::HandlerChain<A...> L::*chain) {
  ChainVariable<L, A...> v{chain};
  builder.Property(name, v.Getter(), v.Setter());
}

void RegisterListeners(lua::State& s) {
  using engine::Node;
  // The builder stays in a variable because the event properties are added to it by BindChain,
  // outside the run of chained calls.
  auto events = lua::ClassBuilder<LumoEventListener>(s, "LumoEventListener");
  events.BaseClass<engine::ui::EventTrigger>()
      .StaticFunction("Get", [](Node* node) { return LumoEventListener::Get(node); })
      .Function("SetLongTapTime", &LumoEventListener::SetLongTapTime)
      .Variable("LongTapTime", &LumoEventListener::LongTapTime)
      .DelegateType("VoidDelegate")
      .DelegateType("PointerDelegate");
  // A braced list has one element type, taken here from the spelled-out std::pair, so the chains
  // in one list must share a handler signature. An event with another signature needs a list or a
  // BindChain call of its own.
  for (auto [name, chain] : {std::pair{"onClick", &LumoEventListener::onClick},
                             {"onSelect", &LumoEventListener::onSelect},
                             {"onUpdateSelect", &LumoEventListener::onUpdateSelect},
                             {"onSubmit", &LumoEventListener::onSubmit}})
    BindChain<LumoEventListener>(events, name, chain);
  for (auto [name, chain] : {std::pair{"onDown", &LumoEventListener::onDown}, {"onUp", &LumoEventListener::onUp},
                             {"onEnter", &LumoEventListener::onEnter}, {"onExit", &LumoEventListener::onExit},
                             {"onDragBegin", &LumoEventListener::onDragBegin}, {"onDrag", &LumoEventListener::onDrag},
                             {"onDragEnd", &LumoEventListener::onDragEnd}, {"onScroll", &LumoEventListener::onScroll},
                             {"onLongTap", &LumoEventListener::onLongTap}})
    BindChain<LumoEventListener>(events, name, chain);
  // The notices themselves, for scripts that forward or fake them.
  events.Function("OnPointerClick", &LumoEventListener::OnPointerClick)
      .Function("OnPointerDown", &LumoEventListener::OnPointerDown)
      .Function("OnPointerEnter", &LumoEventListener::OnPointerEnter)
      .Function("OnPointerExit", &LumoEventListener::OnPointerExit)
      .Function("OnPointerUp", &LumoEventListener::OnPointerUp)
      .Function("OnDrag", &LumoEventListener::OnDrag)
      .Function("OnBeginDrag", &LumoEventListener::OnBeginDrag)
      .Function("OnEndDrag", &LumoEventListener::OnEndDrag)
      .Function("OnScroll", &LumoEventListener::OnScroll)
      .Function("OnSelect", &LumoEventListener::OnSelect)
      .Function("OnUpdateSelected", &LumoEventListener::OnUpdateSelected)
      .Function("OnSubmit", &LumoEventListener::OnSubmit)
      .Function("OnDestroy", &LumoEventListener::OnDestroy);

  auto clicks = lua::ClassBuilder<LumoClickListener>(s, "LumoClickListener");
  clicks.BaseClass<engine::Behaviour>()
      .StaticFunction("Get", [](Node* node) { return LumoClickListener::Get(node); })
      .Function("OnPointerClick", &LumoClickListener::OnPointerClick)
      .Function("OnDestroy", &LumoClickListener::OnDestroy)
      .DelegateType("VoidDelegate");
  BindChain<LumoClickListener>(clicks, "onClick", &LumoClickListener::onClick);

  auto taps = lua::ClassBuilder<LumoLongTapListener>(s, "LumoLongTapListener");
  taps.BaseClass<engine::Behaviour>()
      .StaticFunction("Get", [](Node* node) { return LumoLongTapListener::Get(node); })
      .Function("SetLongTapTime", &LumoLongTapListener::SetLongTapTime)
      .Variable("LongTapTime", &LumoLongTapListener::LongTapTime)
      .Function("OnPointerDown", &LumoLongTapListener::OnPointerDown)
      .Function("OnPointerUp", &LumoLongTapListener::OnPointerUp)
      .Function("OnDestroy", &LumoLongTapListener::OnDestroy)
      .DelegateType("PointerDelegate");
  BindChain<LumoLongTapListener>(taps, "onLongTap", &LumoLongTapListener::onLongTap);
}

}  // namespace

// Despite its name this also registers the small widgets and the lists, so one call covers them
// all. Of the listeners' members only LongTapTime is a template field; handlers have to be
// attached by code or scripts.
void RegisterListenerTemplateTypes() {
  engine::TemplateRegistry::Register<LumoEventListener>("LumoEventListener",
                                                        engine::Field("LongTapTime", &LumoEventListener::LongTapTime));
  engine::TemplateRegistry::Register<LumoClickListener>("LumoClickListener");
  RegisterSmallWidgetTemplateTypes();
  engine::TemplateRegistry::Register<LumoLongTapListener>("LumoLongTapListener", engine::Field("LongTapTime", &LumoLongTapListener::LongTapTime));
  RegisterListTemplateTypes();
}

void RegisterUiWidgetClasses(lua::State& s) {
  RegisterListeners(s);
  RegisterListClasses(s);
  RegisterSmallWidgetClasses(s);
}

void RegisterUiClasses(lua::State& s) {
  // The raw functions read and push the stack themselves, so their signatures are written out as
  // text. The others take and return ordinary values, which the builder converts.
  lua::StaticLibraryBuilder(s, "ArabicUtils")
      .RawFunction("ContainsInArray", &ContainsInArray, "(table, char) -> number")
      .RawFunction("GetExChar", &GetExChar, "(char, UyHarp) -> char")
      .StaticFunction("ToEx", [](const std::string& w) { return ArabicUtils::ToEx(std::string_view(w)); })
      .StaticFunction("ProLA_HAMZE", [](const std::string& w) { return ArabicUtils::ProLA_HAMZE(std::string_view(w)); })
      .StaticFunction("ToBase", [](const std::string& t) { return ArabicUtils::ToBase(std::string_view(t)); })
      .StaticFunction("ToSelawen", [](const std::string& w) { return ArabicUtils::ToSelawen(std::string_view(w)); });
  // Scripts pass these as the second argument of GetExChar, which reads it as an integer and
  // accepts 0 to 3.
  lua::EnumBuilder<UyHarp>(s, "UyHarp")
      .Value("BASH", UyHarp::BASH)
      .Value("OTTURA", UyHarp::OTTURA)
      .Value("AHIR", UyHarp::AHIR)
      .Value("YALGHUZ", UyHarp::YALGHUZ);
}

#include "hud/hud_text_lua.h"

#include "engine/templates/node_template.h"
#include "hud/hud_text.h"
#include "lua/class_builder.h"

namespace {

// hudText:Add(obj, colour, stay): a number shows as a signed integer and
// merges with a recent one of the same sign; anything else shows as text.
int Add(lua_State* L) {
  HUDText* hud = lua::ToObject<HUDText>(L, 1);
  if (!hud) return luaL_error(L, "HUDText.Add: argument 1 expected HUDText, got %s", luaL_typename(L, 1));
  engine::ColorF colour{1, 1, 1, 1};
  if (!lua_isnoneornil(L, 3) && !lua::Stack<engine::ColorF>::Get(L, 3, colour))
    return luaL_error(L, "HUDText.Add: argument 3 expected Color, got %s", luaL_typename(L, 3));
  const auto stay = static_cast<float>(luaL_optnumber(L, 4, 0));
  if (lua_type(L, 2) == LUA_TNUMBER) {
    hud->Add(static_cast<float>(lua_tonumber(L, 2)), colour, stay);
  } else {
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    hud->Add(text ? std::string(text, length) : std::string(luaL_typename(L, 2)), colour, stay);
  }
  return 0;
}

}  // namespace

void RegisterHudTextClasses(lua::State& s) {
  lua::ClassBuilder<HUDText>(s, "HUDText")
      .BaseClass<engine::Behaviour>()
      .RawFunction("Add", &Add, "(self, number|string, ColorF?, number?)")
      .Variable("fontSize", &HUDText::fontSize)
      .Variable("fontStyle", &HUDText::fontStyle)
      .Variable("applyGradient", &HUDText::applyGradient)
      .Variable("gradientTop", &HUDText::gradientTop)
      .Variable("gradienBottom", &HUDText::gradienBottom)
      .Variable("effectColor", &HUDText::effectColor)
      .Variable("maxTextCount", &HUDText::maxTextCount)
      .Variable("hudTextDepth", &HUDText::hudTextDepth)
      .Variable("spacing", &HUDText::spacing)
      .Property("isVisible", &HUDText::isVisible);
}

void RegisterHudTextTemplateType() {
  using engine::Field;
  engine::TemplateRegistry::Register<HUDText>(
      "HUDText", Field("fontSize", &HUDText::fontSize), Field("fontStyle", &HUDText::fontStyle),
      Field("applyGradient", &HUDText::applyGradient), Field("gradientTop", &HUDText::gradientTop),
      Field("gradienBottom", &HUDText::gradienBottom), Field("effectColor", &HUDText::effectColor),
      Field("offsetCurve", &HUDText::offsetCurve), Field("alphaCurve", &HUDText::alphaCurve),
      Field("scaleCurve", &HUDText::scaleCurve), Field("maxTextCount", &HUDText::maxTextCount),
      Field("hudTextDepth", &HUDText::hudTextDepth), Field("spacing", &HUDText::spacing));
}

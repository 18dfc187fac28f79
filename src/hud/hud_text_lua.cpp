/*
 * Makes HUDText usable from Lua and registers the floating components as template types. The
 * script side binds HUDText's fields and curves, with a hand-written Add that picks the number or
 * text overload from the Lua type. The template side builds field lists in layers: FloatingFields
 * gives the common curves and counts, LabelFields adds the label settings, and the effect views
 * append their own. RegisterType then stores each list with a function that adds the component to
 * a node.
 */
#include "hud/hud_text_lua.h"

#include "engine/templates/node_template.h"
#include "engine/ui/ui_templates.h"
#include "hud/effect_hud_view.h"
#include "hud/hud_text.h"
#include "hud/world_pos_hud.h"
#include "lua/class_builder.h"
#include "lua/font_lua.h"

namespace {

// hudText:Add(obj, colour, stay): a number shows as a signed integer and
// merges with a recent one of the same sign; anything else shows as text.
int Add(lua_State* L) {
  HUDText* hud = lua::ToObject<HUDText>(L, 1);
  if (!hud) return luaL_error(L, "HUDText.Add: argument 1 expected HUDText, got %s", luaL_typename(L, 1));
  // A missing or nil colour leaves white; a value of another kind raises a Lua error.
  engine::ColorF colour{1, 1, 1, 1};
  if (!lua_isnoneornil(L, 3) && !lua::Stack<engine::ColorF>::Get(L, 3, colour))
    return luaL_error(L, "HUDText.Add: argument 3 expected Color, got %s", luaL_typename(L, 3));
  const auto stay = static_cast<float>(luaL_optnumber(L, 4, 0));
  // Tests the actual type instead of convertibility, so the string "12" is shown as text and does
  // not merge with numbers.
  if (lua_type(L, 2) == LUA_TNUMBER) {
    hud->Add(static_cast<float>(lua_tonumber(L, 2)), colour, stay);
  } else {
    size_t length = 0;
    // lua_tolstring gives null for values that are neither string nor number; their type name is
    // shown instead, such as "table" or "nil". Passing the length keeps text with embedded zero
    // bytes whole.
    const char* text = lua_tolstring(L, 2, &length);
    hud->Add(text ? std::string(text, length) : std::string(luaL_typename(L, 2)), colour, stay);
  }
  return 0;
}

// A field of a base class, addressed through the registered type T.
template <class T, class B, class M>
engine::TemplateField F(std::string name, M B::*member) {
  // A pointer to an inherited member has the type of the class that declares it. B is deduced from
  // that, and the cast turns it into a member of T, which the field is registered under.
  return engine::Field<T, M>(std::move(name), static_cast<M T::*>(member));
}

template <class T>
void RegisterType(const std::string& name, std::vector<engine::TemplateField> fields) {
  // The component is cast to T before it becomes void*, because the fields are member pointers of
  // T and a base pointer may hold a different address.
  engine::TemplateRegistry::Default().Add(
      {name, std::type_index(typeid(T)), [](engine::Node& n) -> engine::Component* { return n.AddComponent<T>(); },
       [](engine::Component* c) -> void* { return static_cast<T*>(c); }, std::move(fields)});
}

// The curves, count and spacing every floating component has.
template <class T>
std::vector<engine::TemplateField> FloatingFields() {
  return {F<T>("offsetCurve", &T::offsetCurve), F<T>("alphaCurve", &T::alphaCurve),
          F<T>("scaleCurve", &T::scaleCurve), F<T>("maxTextCount", &T::maxTextCount), F<T>("spacing", &T::spacing)};
}

// The label settings of the floating components that show labels.
template <class T>
std::vector<engine::TemplateField> LabelFields() {
  // Font and style are built apart from the rest because they need codecs: the style is written as
  // one of four names, standing for 0 to 3.
  engine::TemplateField font = F<T>("trueTypeFont", &T::trueTypeFont);
  font.codec = engine::ui::FontNameCodec();
  engine::TemplateField style = F<T>("fontStyle", &T::fontStyle);
  style.codec = engine::codecs::Enum(sizeof(engine::FontStyle),
                                     {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
  std::vector<engine::TemplateField> fields = FloatingFields<T>();
  fields.insert(fields.end(), {font, F<T>("fontSize", &T::fontSize), style,
                               F<T>("applyGradient", &T::applyGradient), F<T>("gradientTop", &T::gradientTop),
                               F<T>("gradienBottom", &T::gradienBottom), F<T>("effectColor", &T::effectColor),
                               F<T>("hudTextDepth", &T::hudTextDepth)});
  return fields;
}

// A curve as scripts see it: read as a copy, assigned whole.
void CurveProperty(lua::ClassBuilder<HUDText>& b, const std::string& name,
                   engine::AnimationCurve FloatingHud<LabelEntry>::*which) {
  // The getter returns by value, so a script that edits a curve it has read changes nothing until
  // it assigns the curve back, which goes through SetCurve. The member pointer is captured by
  // value, as the lambdas outlive this call.
  b.Property(
      name, [which](HUDText& h) { return h.*which; },
      [which](HUDText& h, engine::AnimationCurve& curve) { h.SetCurve(which, curve); });
}

}  // namespace

void RegisterHudTextClasses(lua::State& s) {
  lua::ClassBuilder<HUDText> b(s, "HUDText");
  b
      .BaseClass<engine::Behaviour>()
      .RawFunction("Add", &Add, "(self: HUDText, obj: number or string, colour: Color, stay: number)")
      .Variable<std::shared_ptr<engine::Font>>("trueTypeFont", &HUDText::trueTypeFont)
      .Variable<int>("fontSize", &HUDText::fontSize)
      .Variable<engine::FontStyle>("fontStyle", &HUDText::fontStyle)
      .Variable<bool>("applyGradient", &HUDText::applyGradient)
      .Variable<engine::ColorF>("gradientTop", &HUDText::gradientTop)
      .Variable<engine::ColorF>("gradienBottom", &HUDText::gradienBottom)
      .Variable<engine::ColorF>("effectColor", &HUDText::effectColor)
      .Variable<int>("maxTextCount", &HUDText::maxTextCount)
      .Variable<int>("hudTextDepth", &HUDText::hudTextDepth)
      .Variable<float>("spacing", &HUDText::spacing)
      .Property("isVisible", [](HUDText& h) { return h.isVisible(); })
      // Reads the font; a value that is not a font is ignored.
      .Property(
          "ambigiousFont", [](HUDText& h) { return h.trueTypeFont; },
          [](HUDText& h, lua::FontIfGiven v) {
            if (v.font) h.trueTypeFont = std::move(v.font);
          });
  // The curves are bound apart from the chain above because their assignment must go through
  // SetCurve, not straight into the member.
  CurveProperty(b, "offsetCurve", &HUDText::offsetCurve);
  CurveProperty(b, "alphaCurve", &HUDText::alphaCurve);
  CurveProperty(b, "scaleCurve", &HUDText::scaleCurve);
}

void RegisterHudTextTemplateType() {
  RegisterType<HUDText>("HUDText", LabelFields<HUDText>());
  RegisterType<WorldPosHud>("WorldPosHud", LabelFields<WorldPosHud>());
  std::vector<engine::TemplateField> text = LabelFields<EffectTextHudView>();
  // Prefabs goes straight to engine::Field, while CurveSwitch goes through F, which also accepts
  // members declared in a base class.
  text.push_back(engine::Field("Prefabs", &EffectTextHudView::Prefabs));
  text.push_back(F<EffectTextHudView>("CurveSwitch", &EffectTextHudView::CurveSwitch));
  RegisterType<EffectTextHudView>("EffectTextHudView", std::move(text));
  // The image view shows no labels, so it starts from the floating fields without font or gradient
  // settings.
  std::vector<engine::TemplateField> image = FloatingFields<EffectImageHudView>();
  image.push_back(engine::Field("ImageHudPrefab", &EffectImageHudView::ImageHudPrefab));
  image.push_back(F<EffectImageHudView>("CurveSwitch", &EffectImageHudView::CurveSwitch));
  RegisterType<EffectImageHudView>("EffectImageHudView", std::move(image));
}

// The UI components as node-template types (docs/formats.md, "UI components").
#include "engine/ui/ui_templates.h"

#include <cmath>

#include "engine/fonts/font.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "engine/templates/template_json.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/calendar.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/input_field.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_resources.h"

namespace engine::ui {
namespace {

// A sprite: "name" (the whole texture) or {"texture": name, "rect": [x, y, w, h],
// "border": [left, bottom, right, top], "pivot": [x, y]}.
class SpriteCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a texture name or {\"texture\": …}"; }
  // Builds a new sprite and hands it to the field only at the very end, so a malformed value
  // returns false and leaves the field as it was. JSON null is a valid value and clears the field.
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const Json& j = in.in();
    auto& sprite = *static_cast<std::shared_ptr<Sprite>*>(out);
    if (j.is_null()) {
      sprite = nullptr;
      return true;
    }
    // Both forms end in one pointer to the name string. An object without a string under "texture"
    // gives null here and is rejected, as are numbers, arrays and booleans.
    const Json* name = j.is_string() ? &j : (j.is_object() && j.contains("texture") && j["texture"].is_string() ? &j["texture"] : nullptr);
    if (!name) return false;
    auto s = std::make_shared<Sprite>();
    s->name = name->get<std::string>();
    s->texture = UiResources::Default().LoadTexture(s->name);
    // The full texture is the default rectangle, so a 64 by 32 texture starts with {0, 0, 64, 32}.
    // A missing texture is only a warning: the sprite is still made and keeps its name, so Write
    // can put that name back into the template.
    if (s->texture) s->rect = {0, 0, static_cast<float>(s->texture->width()), static_cast<float>(s->texture->height())};
    else ctx.Warning("no texture '" + s->name + "'; the image draws nothing");
    if (j.is_object()) {
      // Reads an optional array of exactly n numbers. An absent key counts as success and leaves
      // dst alone, which is how the defaults survive; a wrong length or an entry that is no number
      // fails the whole sprite.
      auto floats = [&](const char* key, float* dst, size_t n) {
        if (!j.contains(key)) return true;
        const Json& a = j[key];
        if (!a.is_array() || a.size() != n) return false;
        for (size_t i = 0; i < n; ++i) {
          if (!a[i].is_number()) return false;
          dst[i] = a[i].get<float>();
        }
        return true;
      };
      // Rectangle and pivot go through plain arrays that start from the sprite's current values,
      // so a template may give just one of them. The border is already an array and is filled in
      // place; a failure halfway through does no harm, because the new sprite is then dropped.
      float rect[4] = {s->rect.x, s->rect.y, s->rect.width, s->rect.height}, pivot[2] = {s->pivot.x, s->pivot.y};
      if (!floats("rect", rect, 4) || !floats("border", s->border, 4) || !floats("pivot", pivot, 2)) return false;
      s->rect = {rect[0], rect[1], rect[2], rect[3]};
      s->pivot = {pivot[0], pivot[1]};
    }
    sprite = std::move(s);
    return true;
  }
  // Writes the object form even for a sprite that was read from a bare name: "icon" with a 64 by
  // 32 texture comes back with "rect" [0, 0, 64, 32] and its border and pivot spelled out. The
  // name is written, not the texture, so reading it back goes through UiResources again.
  void Write(const void* in, TemplateValue& out, TemplateWriteContext&) const override {
    const auto& s = *static_cast<const std::shared_ptr<Sprite>*>(in);
    if (!s) {
      out.out() = nullptr;
      return;
    }
    Json j = {{"texture", s->name}, {"rect", {s->rect.x, s->rect.y, s->rect.width, s->rect.height}},
              {"border", {s->border[0], s->border[1], s->border[2], s->border[3]}}, {"pivot", {s->pivot.x, s->pivot.y}}};
    out.out() = std::move(j);
  }
};

// A font by name; one that cannot be loaded becomes an empty font, so the
// text draws nothing instead of falling back to the default font.
class FontCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a font name"; }
  // Keeps two cases apart: JSON null leaves the font null, which a Text takes as the default font,
  // while a name that fails to load must end up as a font object that is not null.
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    const Json& j = in.in();
    auto& font = *static_cast<std::shared_ptr<Font>*>(out);
    if (j.is_null()) {
      font = nullptr;
      return true;
    }
    if (!j.is_string()) return false;
    const std::string name = j.get<std::string>();
    font = UiResources::Default().LoadFont(name);
    if (!font) {
      ctx.Warning("no font '" + name + "'; the text draws nothing");
      // LoadFont returns null for an unknown name, and storing that null would bring in the
      // default font.
      font = Font::Missing(name);
    }
    return true;
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext&) const override {
    const auto& f = *static_cast<const std::shared_ptr<Font>*>(in);
    out.out() = f ? Json(f->name()) : Json(nullptr);
  }
};

// A field of a base class, addressed through the registered type T.
template <class T, class B, class M>
TemplateField F(std::string name, M B::*member) {
  // A pointer such as &Graphic::color belongs to Graphic even when it is meant for Text, so B is
  // deduced as Graphic while T is named by the caller. The cast compiles only if B is T itself or
  // an accessible, unambiguous base of it. Plain Field deduces the class from the pointer instead,
  // so use it for members the registered type declares itself and this helper for inherited ones.
  return Field<T, M>(std::move(name), static_cast<M T::*>(member));
}
template <class T, class B, class M>
TemplateField E(std::string name, M B::*member, std::vector<std::pair<std::string, int64_t>> names) {
  // The numbers in the list must match the values of the C++ enum, since the compiler does not
  // compare them. For Text's horizontalOverflow, "Wrap" is 0 and "Overflow" is 1, as in
  // HorizontalWrapMode.
  return EnumField<T, M>(std::move(name), static_cast<M T::*>(member), std::move(names));
}
template <class T, class B, class M>
TemplateField WithCodec(std::string name, M B::*member, CodecPtr codec) {
  // F sets up the access to the member; only the codec that reads and writes the value is
  // replaced. Sprites, fonts and the easing method of tweeners take this path.
  TemplateField f = F<T>(std::move(name), member);
  f.codec = std::move(codec);
  return f;
}

// Shared by the alignment of Text and the childAlignment of the layout groups. The values run row
// by row from the top, three to a row: MiddleRight is row 1, column 2, so 1 * 3 + 2 = 5.
const std::vector<std::pair<std::string, int64_t>> kAnchors = {
    {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
    {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}};
// Shared by Slider and Scrollbar, so a change here alters the accepted names of both.
const std::vector<std::pair<std::string, int64_t>> kDirections = {
    {"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};

// A template rather than one constant list, because each registered type needs its own casts from
// Graphic. Image and Text put these fields ahead of their own.
template <class T>
std::vector<TemplateField> GraphicFields() {
  return {F<T>("color", &Graphic::color), F<T>("raycastTarget", &Graphic::raycastTarget),
          F<T>("material", &Graphic::material)};
}

// The common part of the clickable widgets, from InputField and Dropdown to Button and Scrollbar.
// A field added here becomes a template key of each type that joins this list.
template <class T>
std::vector<TemplateField> SelectableFields() {
  return {F<T>("interactable", &Selectable::interactable),
          E<T>("transition", &Selectable::transition, {{"None", 0}, {"ColorTint", 1}}),
          F<T>("colors", &Selectable::colors), F<T>("targetGraphic", &Selectable::targetGraphic)};
}

// Used by the horizontal, vertical and grid groups. Spacing is left out because the grid registers
// a spacing member of its own, apart from the one the other two share.
template <class T>
std::vector<TemplateField> GroupFields() {
  return {F<T>("padding", &LayoutGroup::padding), E<T>("childAlignment", &LayoutGroup::childAlignment, kAnchors)};
}

// Registers a component type under its template name, with one function that adds it to a node and
// one that turns a Component pointer into the untyped pointer the fields work on. That second
// function goes through T first: the Component part need not sit at the start of T, and the fields
// expect the address of the T object.
template <class T>
void Add(TemplateRegistry& r, const std::string& name, std::vector<TemplateField> fields) {
  r.Add({name, std::type_index(typeid(T)), [](Node& n) -> Component* { return n.AddComponent<T>(); },
         [](Component* c) -> void* { return static_cast<T*>(c); }, std::move(fields)});
}

// Both lists are taken by value, so the caller's lists stay unchanged. The fields of a come first,
// which keeps the base fields ahead of the type's own.
std::vector<TemplateField> Join(std::vector<TemplateField> a, std::vector<TemplateField> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Asks the tween code for each name, so a new easing needs no edit here. This relies on the Ease
// values running from 0 without gaps and on Count standing after the last of them.
std::vector<std::pair<std::string, int64_t>> EaseNames() {
  std::vector<std::pair<std::string, int64_t>> names;
  for (int i = 0; i < static_cast<int>(tween::Ease::Count); ++i) names.emplace_back(tween::EaseName(static_cast<tween::Ease>(i)), i);
  return names;
}

// The font codec is handed in so that Calendar treats font names just as Text does. Several keys
// here differ from the members they fill: "text" of an input field goes to initialText and "value"
// of a dropdown to initialValue. Renaming a member is therefore free, while renaming a key breaks
// existing templates.
void RegisterWidgets(TemplateRegistry& r, CodecPtr font) {
  Add<InputField>(r, "InputField",
                  Join(SelectableFields<InputField>(),
                       {Field("textComponent", &InputField::textComponent), Field("placeholder", &InputField::placeholder),
                        Field("text", &InputField::initialText), Field("characterLimit", &InputField::characterLimit),
                        Field("maxLength", &InputField::maxLength),
                        E<InputField>("contentType", &InputField::contentType,
                                      {{"Standard", 0}, {"IntegerNumber", 1}, {"DecimalNumber", 2}, {"Alphanumeric", 3},
                                       {"Name", 4}, {"EmailAddress", 5}, {"Password", 6}, {"Pin", 7}}),
                        E<InputField>("lineType", &InputField::lineType,
                                      {{"SingleLine", 0}, {"MultiLineSubmit", 1}, {"MultiLineNewline", 2}}),
                        Field("readOnly", &InputField::readOnly), Field("caretColor", &InputField::caretColor),
                        Field("selectionColor", &InputField::selectionColor), Field("caretBlinkRate", &InputField::caretBlinkRate),
                        Field("caretWidth", &InputField::caretWidth)}));
  // An option is a record, not a component: it has fields but no function that adds it to a node.
  r.AddRecord<Dropdown::OptionData>({Field("text", &Dropdown::OptionData::text)});
  Add<Dropdown>(r, "Dropdown",
                Join(SelectableFields<Dropdown>(),
                     {Field("options", &Dropdown::options), Field("captionText", &Dropdown::captionText),
                      Field("captionImage", &Dropdown::captionImage), Field("value", &Dropdown::initialValue),
                      Field("itemHeight", &Dropdown::itemHeight), Field("listColor", &Dropdown::listColor),
                      Field("itemColor", &Dropdown::itemColor), Field("textColor", &Dropdown::textColor)}));
  // Calendar takes none of the Selectable fields, unlike DatePicker below. Its first two keys
  // start with a capital letter, and templates have to spell them that way.
  Add<Calendar>(r, "Calendar",
                {E<Calendar>("CalendarType", &Calendar::CalendarType, {{"Day", 0}, {"Month", 1}, {"Year", 2}}),
                 E<Calendar>("DisplayType", &Calendar::DisplayType, {{"Chinese", 0}, {"English", 1}}),
                 WithCodec<Calendar>("font", &Calendar::font, font), Field("fontSize", &Calendar::fontSize),
                 Field("cellColor", &Calendar::cellColor), Field("todayColor", &Calendar::todayColor),
                 Field("selectedColor", &Calendar::selectedColor), Field("textColor", &Calendar::textColor)});
  Add<DatePicker>(r, "DatePicker", Join(SelectableFields<DatePicker>(), {Field("label", &DatePicker::label)}));
  // Has no fields: a template can place the component but sets nothing on it.
  Add<EventTrigger>(r, "EventTrigger", {});
}

// The settings the tweeners have in common; from and to are added by AddTweener, since their type
// differs between tweeners.
template <class T>
std::vector<TemplateField> TweenerFields() {
  using tween::UITweener;
  // The ease list is built by EaseNames at registration instead of being spelled out like the
  // styles. Its codec is also given the size of the enum, as a codec sees the member only through
  // an untyped pointer.
  return {E<T>("style", &UITweener::style, {{"Once", 0}, {"Loop", 1}, {"PingPong", 2}}),
          F<T>("duration", &UITweener::duration), F<T>("delay", &UITweener::delay),
          F<T>("ignoreTimeScale", &UITweener::ignoreTimeScale), F<T>("tweenGroup", &UITweener::tweenGroup),
          WithCodec<T>("method", &UITweener::method, codecs::Enum(sizeof(tween::Ease), EaseNames()))};
}

template <class T>
void AddTweener(TemplateRegistry& r, const std::string& name) {
  // Plain Field takes the class from the pointer, so T itself has to declare from and to. Their
  // type is deduced too, which lets one helper serve positions, colors and single numbers alike.
  Add<T>(r, name, Join(TweenerFields<T>(), {Field("from", &T::from), Field("to", &T::to)}));
}

void RegisterTweeners(TemplateRegistry& r) {
  AddTweener<tween::TweenPosition>(r, "TweenPosition");
  AddTweener<tween::TweenRotation>(r, "TweenRotation");
  AddTweener<tween::TweenScale>(r, "TweenScale");
  AddTweener<tween::TweenColor>(r, "TweenColor");
  AddTweener<tween::TweenAlpha>(r, "TweenAlpha");
}

// A UI node's anchored position. Read, it waits as the pending position until
// the node's parent is known; written, it is the pending one while there is
// one, else where the node sits now (a live node has none pending).
class AnchoredPositionCodec final : public ValueCodec {
 public:
  std::string expected() const override { return codecs::Vector2()->expected(); }
  // Here out is the RectTransform itself, not one of its members, as arranged by
  // AnchoredPositionField. Only the pending value is set; the actual position is not touched.
  bool Read(const TemplateValue& in, void* out, TemplateReadContext& ctx) const override {
    return codecs::Vector2()->Read(in, &static_cast<RectTransform*>(out)->pendingAnchoredPosition, ctx);
  }
  void Write(const void* in, TemplateValue& out, TemplateWriteContext& ctx) const override {
    const auto* rt = static_cast<const RectTransform*>(in);
    // NaN in x marks that nothing is pending, and y is not looked at. A pending (0, 0) is thus a
    // real value and is written as such, while a NaN makes the codec ask the node for its present
    // position.
    const Vec2 p = std::isnan(rt->pendingAnchoredPosition->x) ? rt->anchoredPosition() : rt->pendingAnchoredPosition;
    codecs::Vector2()->Write(&p, out, ctx);
  }
};

// The access function returns the object it is given instead of the address of a member, because
// the codec needs two things from it: the pending value and the current position. Its second
// parameter goes unused.
TemplateField AnchoredPositionField() {
  return {"anchoredPosition", std::make_shared<AnchoredPositionCodec>(),
          [](void* rectTransform, const void*) { return rectTransform; }, nullptr};
}

}  // namespace

// FontCodec is local to this file, so other code gets it through this function. It holds no state,
// so separate instances behave alike.
CodecPtr FontNameCodec() { return std::make_shared<FontCodec>(); }

// Fills the registry in steps: the two codecs, the records, then the components, with widgets and
// tweeners in functions of their own. To add a component, list its inherited fields through F or
// E, its own through Field, and join them in one Add call.
void RegisterUiTemplateTypes(TemplateRegistry& r) {
  // Fields hold their codec by shared pointer, so the sprite and font codecs live on in the
  // registry after this function returns.
  auto sprite = std::make_shared<SpriteCodec>();
  auto font = FontNameCodec();
  // The value type of the layout groups' padding, read as an object with one key per side.
  r.AddRecord<RectOffset>({Field("left", &RectOffset::left), Field("right", &RectOffset::right),
                                  Field("top", &RectOffset::top), Field("bottom", &RectOffset::bottom)});
  // The value type of "colors" in SelectableFields.
  r.AddRecord<ColorBlock>({Field("normalColor", &ColorBlock::normalColor),
                                  Field("highlightedColor", &ColorBlock::highlightedColor),
                                  Field("pressedColor", &ColorBlock::pressedColor),
                                  Field("selectedColor", &ColorBlock::selectedColor),
                                  Field("disabledColor", &ColorBlock::disabledColor),
                                  Field("colorMultiplier", &ColorBlock::colorMultiplier),
                                  Field("fadeDuration", &ColorBlock::fadeDuration)});

  // A UI node of a template sits at its anchored position, (0, 0) unless given.
  r.Add({"RectTransform", std::type_index(typeid(RectTransform)),
         [](Node& n) -> Component* {
           auto* rt = n.AddComponent<RectTransform>();
           // Set while the component is being made, so before its fields are read: a template's
           // own anchoredPosition overwrites it. Without this line a node whose template gives no
           // position would have no pending one from here.
           rt->pendingAnchoredPosition = {0, 0};
           return rt;
         },
         [](Component* c) -> void* { return static_cast<RectTransform*>(c); },
         {Field("anchorMin", &RectTransform::anchorMin), Field("anchorMax", &RectTransform::anchorMax),
          Field("pivot", &RectTransform::pivot), Field("sizeDelta", &RectTransform::sizeDelta),
          AnchoredPositionField()}});
  // This type goes through Add, unlike RectTransform above, since it needs no extra step when the
  // component is made.
  Add<Canvas>(r, "Canvas",
              {E<Canvas>("renderMode", &Canvas::renderMode, {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}}),
               Field("worldCamera", &Canvas::worldCamera), Field("planeDistance", &Canvas::planeDistance),
               Field("sortingLayerName", &Canvas::sortingLayerName), Field("sortingOrder", &Canvas::sortingOrder),
               Field("overrideSorting", &Canvas::overrideSorting)});
  Add<CanvasScaler>(r, "CanvasScaler",
                    {E<CanvasScaler>("uiScaleMode", &CanvasScaler::uiScaleMode,
                                     {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}}),
                     Field("scaleFactor", &CanvasScaler::scaleFactor),
                     Field("referenceResolution", &CanvasScaler::referenceResolution),
                     E<CanvasScaler>("screenMatchMode", &CanvasScaler::screenMatchMode,
                                     {{"MatchWidthOrHeight", 0}, {"Expand", 1}, {"Shrink", 2}}),
                     Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight),
                     Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)});
  Add<CanvasGroup>(r, "CanvasGroup",
                   {Field("alpha", &CanvasGroup::alpha), Field("interactable", &CanvasGroup::interactable),
                    Field("blocksRaycasts", &CanvasGroup::blocksRaycasts),
                    Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)});
  Add<GraphicRaycaster>(r, "GraphicRaycaster", {});
  Add<EventSystem>(r, "EventSystem",
                   {Field("pixelDragThreshold", &EventSystem::pixelDragThreshold),
                    Field("useMouse", &EventSystem::useMouse),
                    Field("sendNavigationEvents", &EventSystem::sendNavigationEvents)});

  // The sprite goes through SpriteCodec, so a template may give a bare texture name or the object
  // with rectangle, border and pivot. The type and fill method accept the listed names, while
  // fillOrigin is registered as a plain field without names.
  Add<Image>(r, "Image",
             Join(GraphicFields<Image>(),
                  {WithCodec<Image>("sprite", &Image::sprite, sprite),
                   E<Image>("type", &Image::type, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}}),
                   Field("preserveAspect", &Image::preserveAspect), Field("fillCenter", &Image::fillCenter),
                   E<Image>("fillMethod", &Image::fillMethod,
                            {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}}),
                   Field("fillAmount", &Image::fillAmount), Field("fillClockwise", &Image::fillClockwise),
                   Field("fillOrigin", &Image::fillOrigin)}));
  // The members of Text are Watched wrappers, so the helpers deduce types such as Watched<int> for
  // fontSize. The font goes through FontCodec, which keeps "no font named" apart from "font not
  // found". Both overflow lists repeat the values of the enums in text.h and have to change with
  // them.
  Add<Text>(r, "Text",
            Join(GraphicFields<Text>(),
                 {Field("text", &Text::text), WithCodec<Text>("font", &Text::font, font),
                  Field("fontSize", &Text::fontSize),
                  E<Text>("fontStyle", &Text::fontStyle, {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}}),
                  Field("lineSpacing", &Text::lineSpacing), E<Text>("alignment", &Text::alignment, kAnchors),
                  E<Text>("horizontalOverflow", &Text::horizontalOverflow, {{"Wrap", 0}, {"Overflow", 1}}),
                  E<Text>("verticalOverflow", &Text::verticalOverflow, {{"Truncate", 0}, {"Overflow", 1}}),
                  Field("supportRichText", &Text::supportRichText)}));
  const std::vector<TemplateField> shadow = {F<Shadow>("effectColor", &Shadow::effectColor),
                                             F<Shadow>("effectDistance", &Shadow::effectDistance),
                                             F<Shadow>("useGraphicAlpha", &Shadow::useGraphicAlpha)};
  Add<Shadow>(r, "Shadow", shadow);
  // The shadow list above cannot be reused, although the members are the same: its fields are
  // addressed through Shadow, while Add<Outline> supplies the address of an Outline. Each field is
  // therefore built again for the registered type, and a new Shadow field has to be added in both
  // places.
  Add<Outline>(r, "Outline",
               {F<Outline>("effectColor", &Shadow::effectColor), F<Outline>("effectDistance", &Shadow::effectDistance),
                F<Outline>("useGraphicAlpha", &Shadow::useGraphicAlpha)});
  Add<Mask>(r, "Mask", {Field("showMaskGraphic", &Mask::showMaskGraphic)});
  Add<RectMask2D>(r, "RectMask2D", {});

  // A button adds no fields to those of Selectable.
  Add<Button>(r, "Button", SelectableFields<Button>());
  // The key "isOn" fills initialIsOn, the starting state, in the same way as "value" for the
  // sliders and scrollbars below.
  Add<Toggle>(r, "Toggle", Join(SelectableFields<Toggle>(), {Field("isOn", &Toggle::initialIsOn), Field("graphic", &Toggle::graphic),
                                                             Field("group", &Toggle::group)}));
  Add<ToggleGroup>(r, "ToggleGroup", {Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)});
  // The key "value" fills initialValue, a member apart from the limits. Nothing here compares it
  // with minValue and maxValue, so reading the template accepts a number outside them.
  Add<Slider>(r, "Slider",
              Join(SelectableFields<Slider>(),
                   {Field("fillRect", &Slider::fillRect), Field("handleRect", &Slider::handleRect),
                    E<Slider>("direction", &Slider::direction, kDirections), Field("minValue", &Slider::minValue),
                    Field("maxValue", &Slider::maxValue), Field("wholeNumbers", &Slider::wholeNumbers),
                    Field("value", &Slider::initialValue)}));
  Add<Scrollbar>(r, "Scrollbar",
                 Join(SelectableFields<Scrollbar>(),
                      {Field("handleRect", &Scrollbar::handleRect),
                       E<Scrollbar>("direction", &Scrollbar::direction, kDirections), Field("value", &Scrollbar::initialValue),
                       Field("size", &Scrollbar::size), Field("numberOfSteps", &Scrollbar::numberOfSteps)}));
  // Takes no Selectable fields, although the scrollbars it refers to have them.
  Add<ScrollRect>(r, "ScrollRect",
                  {Field("content", &ScrollRect::content), Field("viewport", &ScrollRect::viewport),
                   Field("horizontal", &ScrollRect::horizontal), Field("vertical", &ScrollRect::vertical),
                   E<ScrollRect>("movementType", &ScrollRect::movementType,
                                 {{"Unrestricted", 0}, {"Elastic", 1}, {"Clamped", 2}}),
                   Field("elasticity", &ScrollRect::elasticity), Field("inertia", &ScrollRect::inertia),
                   Field("decelerationRate", &ScrollRect::decelerationRate),
                   Field("scrollSensitivity", &ScrollRect::scrollSensitivity),
                   Field("horizontalScrollbar", &ScrollRect::horizontalScrollbar),
                   Field("verticalScrollbar", &ScrollRect::verticalScrollbar)});

  Add<LayoutElement>(r, "LayoutElement",
                     {Field("ignoreLayout", &LayoutElement::ignoreLayout), Field("minWidth", &LayoutElement::minWidth),
                      Field("minHeight", &LayoutElement::minHeight), Field("preferredWidth", &LayoutElement::preferredWidth),
                      Field("preferredHeight", &LayoutElement::preferredHeight),
                      Field("flexibleWidth", &LayoutElement::flexibleWidth),
                      Field("flexibleHeight", &LayoutElement::flexibleHeight)});
  // Registers both linear groups with the same fields, which belong to their common base G. The
  // pointer parameter only carries the type T, since a lambda's template argument is awkward to
  // name in a call; it is null and never dereferenced.
  auto hv = [&]<class T>(T*, const char* name) {
    using G = HorizontalOrVerticalLayoutGroup;
    Add<T>(r, name,
           Join(GroupFields<T>(),
                {F<T>("spacing", &G::spacing), F<T>("childControlWidth", &G::childControlWidth),
                 F<T>("childControlHeight", &G::childControlHeight), F<T>("childForceExpandWidth", &G::childForceExpandWidth),
                 F<T>("childForceExpandHeight", &G::childForceExpandHeight)}));
  };
  hv(static_cast<HorizontalLayoutGroup*>(nullptr), "HorizontalLayoutGroup");
  hv(static_cast<VerticalLayoutGroup*>(nullptr), "VerticalLayoutGroup");
  // Spacing is this class's own member here, so it goes through plain Field and not through the
  // base used by hv.
  Add<GridLayoutGroup>(r, "GridLayoutGroup",
                       Join(GroupFields<GridLayoutGroup>(),
                            {Field("cellSize", &GridLayoutGroup::cellSize), Field("spacing", &GridLayoutGroup::spacing),
                             E<GridLayoutGroup>("startCorner", &GridLayoutGroup::startCorner,
                                                {{"UpperLeft", 0}, {"UpperRight", 1}, {"LowerLeft", 2}, {"LowerRight", 3}}),
                             E<GridLayoutGroup>("startAxis", &GridLayoutGroup::startAxis, {{"Horizontal", 0}, {"Vertical", 1}}),
                             E<GridLayoutGroup>("constraint", &GridLayoutGroup::constraint,
                                                {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}}),
                             Field("constraintCount", &GridLayoutGroup::constraintCount)}));
  // One list for both axes, so width and height accept the same names.
  const std::vector<std::pair<std::string, int64_t>> fits = {{"Unconstrained", 0}, {"MinSize", 1}, {"PreferredSize", 2}};
  RegisterWidgets(r, font);
  RegisterTweeners(r);
  Add<ContentSizeFitter>(r, "ContentSizeFitter",
                         {E<ContentSizeFitter>("horizontalFit", &ContentSizeFitter::horizontalFit, fits),
                          E<ContentSizeFitter>("verticalFit", &ContentSizeFitter::verticalFit, fits)});
}

}  // namespace engine::ui

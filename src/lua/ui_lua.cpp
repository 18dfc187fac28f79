/*
 * Publishes the engine's UI to Lua: enums, layout, graphics, controls, pointer events and the
 * larger widgets. RegisterUiClasses runs the groups in an order that puts base classes and shared
 * event types ahead of their users. Most entries bind a member directly; lambdas step in where a
 * script needs another shape, such as a list for a C array, a plain number for an enum, or a
 * default for an omitted argument. Control notices reach scripts as UIEvent objects, which look
 * the control up again on each call and so can outlive it.
 */
#include "lua/ui_lua.h"

#include <functional>
#include <memory>
#include <optional>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/tween/tween.h"
#include "engine/ui/calendar.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utils.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_resources.h"
#include "lua/class_builder.h"
#include "lua/font_lua.h"
#include "lua/watched_property.h"

namespace lua {
namespace {
using namespace engine;
using namespace engine::ui;

// A control's notice as scripts see it: `button.onClick:AddListener(fn)`. It
// refers to the chain through the control's handle, so a destroyed control
// makes every call do nothing.
template <class... A>
struct UIEvent {
  // Evaluated afresh by each method below and null once the control is gone. The pointer it
  // returns lies inside the control, so it must not be kept beyond the call that asked for it.
  std::function<HandlerChain<A...>*()> chain;
  void AddListener(Delegate<void(A...)> d) {
    if (auto* c = chain()) c->Add(std::move(d));
  }
  // The listener is found by comparing delegates, so a script has to pass the function it added; a
  // new closure with the same body is a different function in Lua.
  void RemoveListener(Delegate<void(A...)> d) {
    if (auto* c = chain()) c->Remove(d);
  }
  void RemoveAllListeners() {
    if (auto* c = chain()) c->Clear();
  }
  // Runs the control's own chain, so listeners added from C++ hear a script's call as well. The
  // arguments are passed on as they are and not moved.
  void Invoke(A... a) {
    if (auto* c = chain()) c->Invoke(a...);
  }
  // Returns 0 for a destroyed control too, so the count alone cannot tell a control without
  // listeners from one that is gone.
  int GetListenerCount() {
    auto* c = chain();
    return c ? static_cast<int>(c->size()) : 0;
  }
};

// Wraps one HandlerChain member of a control for scripts. Each call makes a new UIEvent, so
// reading button.onClick twice gives two objects that reach the same chain; nothing worth keeping
// may be stored in the UIEvent itself.
template <class C, class... A>
std::shared_ptr<UIEvent<A...>> EventOf(C& owner, HandlerChain<A...> C::*member) {
  // The lambda captures this handle and the member pointer, not the address of the chain. The
  // address is worked out again from the live control at each use, which is what lets a script
  // hold the event after the control has been destroyed.
  Handle<C> h(&owner);
  return std::make_shared<UIEvent<A...>>(UIEvent<A...>{[h, member]() -> HandlerChain<A...>* {
    C* c = h.Get();
    return c ? &(c->*member) : nullptr;
  }});
}

// Every argument list makes UIEvent a separate C++ type, and each of those needs a Lua class of
// its own under its own name. The five methods are the same for all of them.
template <class... A>
void RegisterEvent(State& s, const std::string& name) {
  using E = UIEvent<A...>;
  ClassBuilder<E>(s, name)
      .Function("AddListener", &E::AddListener)
      .Function("RemoveListener", &E::RemoveListener)
      .Function("RemoveAllListeners", &E::RemoveAllListeners)
      .Function("Invoke", &E::Invoke)
      .Function("GetListenerCount", &E::GetListenerCount);
}

// Throws rather than returning null, so the injection and raycast functions below can use the
// result without a test. EventSystem.current, by contrast, passes a null on to the script.
EventSystem* CurrentEvents() {
  EventSystem* es = EventSystem::current();
  if (!es) throw std::runtime_error("no EventSystem in the scene");
  return es;
}

// The enumerators are listed by hand, so a value added in C++ stays unknown to scripts until it is
// added here as well. Enums that belong to a single widget are registered next to that widget in
// RegisterWidgets, and EventTriggerType in RegisterEvents.
void RegisterEnums(State& s) {
  EnumBuilder<RenderMode>(s, "RenderMode")
      .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
      .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera);
  EnumBuilder<TextAnchor>(s, "TextAnchor")
      .Value("UpperLeft", TextAnchor::UpperLeft).Value("UpperCenter", TextAnchor::UpperCenter)
      .Value("UpperRight", TextAnchor::UpperRight).Value("MiddleLeft", TextAnchor::MiddleLeft)
      .Value("MiddleCenter", TextAnchor::MiddleCenter).Value("MiddleRight", TextAnchor::MiddleRight)
      .Value("LowerLeft", TextAnchor::LowerLeft).Value("LowerCenter", TextAnchor::LowerCenter)
      .Value("LowerRight", TextAnchor::LowerRight);
  EnumBuilder<FontStyle>(s, "FontStyle")
      .Value("Normal", FontStyle::Normal).Value("Bold", FontStyle::Bold).Value("Italic", FontStyle::Italic)
      .Value("BoldAndItalic", FontStyle::BoldAndItalic);
  EnumBuilder<HorizontalWrapMode>(s, "HorizontalWrapMode")
      .Value("Wrap", HorizontalWrapMode::Wrap).Value("Overflow", HorizontalWrapMode::Overflow);
  EnumBuilder<VerticalWrapMode>(s, "VerticalWrapMode")
      .Value("Truncate", VerticalWrapMode::Truncate).Value("Overflow", VerticalWrapMode::Overflow);
  EnumBuilder<Image::Type>(s, "Image.Type")
      .Value("Simple", Image::Type::Simple).Value("Sliced", Image::Type::Sliced).Value("Tiled", Image::Type::Tiled)
      .Value("Filled", Image::Type::Filled);
  EnumBuilder<Image::FillMethod>(s, "Image.FillMethod")
      .Value("Horizontal", Image::FillMethod::Horizontal).Value("Vertical", Image::FillMethod::Vertical)
      .Value("Radial90", Image::FillMethod::Radial90).Value("Radial180", Image::FillMethod::Radial180)
      .Value("Radial360", Image::FillMethod::Radial360);
  // The C++ type is the free-standing SlideDirection, but scripts see it under Slider. Renaming it
  // on either side does not affect the other.
  EnumBuilder<SlideDirection>(s, "Slider.Direction")
      .Value("LeftToRight", SlideDirection::LeftToRight).Value("RightToLeft", SlideDirection::RightToLeft)
      .Value("BottomToTop", SlideDirection::BottomToTop).Value("TopToBottom", SlideDirection::TopToBottom);
  EnumBuilder<ScrollRect::MovementType>(s, "ScrollRect.MovementType")
      .Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
      .Value("Elastic", ScrollRect::MovementType::Elastic).Value("Clamped", ScrollRect::MovementType::Clamped);
  EnumBuilder<CanvasScaler::ScaleMode>(s, "CanvasScaler.ScaleMode")
      .Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
      .Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EnumBuilder<CanvasScaler::ScreenMatchMode>(s, "CanvasScaler.ScreenMatchMode")
      .Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
      .Value("Expand", CanvasScaler::ScreenMatchMode::Expand).Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
  EnumBuilder<ContentSizeFitter::FitMode>(s, "ContentSizeFitter.FitMode")
      .Value("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
      .Value("MinSize", ContentSizeFitter::FitMode::MinSize)
      .Value("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
  // Scripts see PointerButton under the name of the event class. The Inject functions of
  // EventSystem take the button as a plain int instead.
  EnumBuilder<PointerButton>(s, "PointerEventData.InputButton")
      .Value("Left", PointerButton::Left).Value("Right", PointerButton::Right).Value("Middle", PointerButton::Middle);
}

void RegisterLayout(State& s) {
  // The anchors, pivot and sizeDelta are bound as members, while anchoredPosition is written
  // through its setter. The rect comes out as a new list of x, y, width and height, in that order;
  // changing that list in a script has no effect on the transform.
  ClassBuilder<RectTransform>(s, "RectTransform")
      .BaseClass<Component>()
      .Variable("anchorMin", &RectTransform::anchorMin)
      .Variable("anchorMax", &RectTransform::anchorMax)
      .Variable("pivot", &RectTransform::pivot)
      .Variable("sizeDelta", &RectTransform::sizeDelta)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("rect", [](RectTransform& r) { return std::vector<float>{r.rect().x, r.rect().y, r.rect().width, r.rect().height}; })
      .Property("size", &RectTransform::size)
      .Method("SetSizeWithCurrentAnchors", [](RectTransform& r, int axis, float size) {
        // Axis 0 means horizontal and any other number vertical, so 1, 5 and -1 all set the
        // height.
        r.SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
      })
      .Method("SetInsetAndSizeFromParentEdge", [](RectTransform& r, int edge, float inset, float size) {
        // Clamping keeps the cast within the values 0 to 3: an edge of -2 becomes 0 and 9 becomes
        // 3, with no error for the script.
        r.SetInsetAndSizeFromParentEdge(static_cast<RectTransform::Edge>(std::clamp(edge, 0, 3)), inset, size);
      })
      .Function("Stretch", &RectTransform::Stretch)
      .Method("GetWorldCorners", [](RectTransform& r) {
        // GetWorldCorners fills a C array, which scripts cannot receive, so the four corners are
        // copied into a list in the order they were written.
        Vec3 c[4];
        r.GetWorldCorners(c);
        return std::vector<Vec3>{c[0], c[1], c[2], c[3]};
      });
  StaticLibraryBuilder(s, "RectTransformUtility")
      .StaticFunction("ScreenPointToLocalPointInRectangle", [](RectTransform* r, Vec2 screen) -> std::optional<Vec2> {
        // The C++ function reports success by its return value and writes the point to a
        // parameter. Here both become one optional, empty when the point cannot be mapped onto the
        // rectangle, so a script cannot mistake an unset point for a result.
        Vec2 local;
        if (!ScreenPointToLocalPointInRectangle(r, screen, local)) return std::nullopt;
        return local;
      })
      .StaticFunction("RectangleContainsScreenPoint", [](RectTransform* r, Vec2 screen) {
        Vec2 local;
        // A missing rectangle, or a point that cannot be mapped into its space, counts as not
        // contained. The null test has to come first because r is used below.
        if (!r || !ScreenPointToLocalPointInRectangle(r, screen, local)) return false;
        const Rect rc = r->rect();
        // All four edges belong to the rectangle. With x running from -50 to 50, a local x of 50
        // is inside and 50.5 is outside, so a point on the shared edge of two neighbours is
        // contained in both.
        return local.x >= rc.xMin() && local.x <= rc.xMax() && local.y >= rc.yMin() && local.y <= rc.yMax();
      });
  StaticLibraryBuilder(s, "RectTransformUtils").StaticFunction("GetRealSize", [](RectTransform* r) { return GetRealSize(r); });

  // The scaleFactor of a canvas has a getter alone, so scripts can read it but not set it; the
  // scaleFactor they can write is the one on CanvasScaler. The lambda is needed because it is a
  // data member, exposed here without write access.
  ClassBuilder<Canvas>(s, "Canvas")
      .BaseClass<Behaviour>()
      .Variable("renderMode", &Canvas::renderMode)
      .Variable("worldCamera", &Canvas::worldCamera)
      .Variable("planeDistance", &Canvas::planeDistance)
      .Variable("sortingLayerName", &Canvas::sortingLayerName)
      .Variable("sortingOrder", &Canvas::sortingOrder)
      .Variable("overrideSorting", &Canvas::overrideSorting)
      .Property("scaleFactor", [](Canvas& c) { return c.scaleFactor; })
      .Property("isRootCanvas", &Canvas::isRootCanvas)
      .Property("rootCanvas", &Canvas::rootCanvas)
      .StaticFunction("ForceUpdateCanvases", [] { Canvas::ForceUpdateCanvases(); });
  ClassBuilder<CanvasScaler>(s, "CanvasScaler")
      .BaseClass<Behaviour>()
      .Variable("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Variable("scaleFactor", &CanvasScaler::scaleFactor)
      .Variable("referenceResolution", &CanvasScaler::referenceResolution)
      .Variable("screenMatchMode", &CanvasScaler::screenMatchMode)
      .Variable("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Variable("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit);
  ClassBuilder<CanvasGroup>(s, "CanvasGroup")
      .BaseClass<Behaviour>()
      .Variable("alpha", &CanvasGroup::alpha)
      .Variable("interactable", &CanvasGroup::interactable)
      .Variable("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Variable("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  // Adds no members of its own; registering it gives scripts the type, with what it inherits from
  // Behaviour.
  ClassBuilder<GraphicRaycaster>(s, "GraphicRaycaster").BaseClass<Behaviour>();
  ClassBuilder<LayoutElement>(s, "LayoutElement")
      .BaseClass<Behaviour>()
      .Variable("ignoreLayout", &LayoutElement::ignoreLayout)
      .Variable("minWidth", &LayoutElement::minWidth)
      .Variable("minHeight", &LayoutElement::minHeight)
      .Variable("preferredWidth", &LayoutElement::preferredWidth)
      .Variable("preferredHeight", &LayoutElement::preferredHeight)
      .Variable("flexibleWidth", &LayoutElement::flexibleWidth)
      .Variable("flexibleHeight", &LayoutElement::flexibleHeight);
  // SetPadding replaces all four sides at once, in the order left, right, top, bottom.
  // SetPadding(10, 20, 5, 0) gives 10 on the left, 20 on the right, 5 at the top and none at the
  // bottom. There is no getter for the padding.
  ClassBuilder<LayoutGroup>(s, "LayoutGroup")
      .BaseClass<Behaviour>()
      .Method("SetPadding", [](LayoutGroup& g, int left, int right, int top, int bottom) { g.padding = {left, right, top, bottom}; })
      .Variable("childAlignment", &LayoutGroup::childAlignment);
  // Holds what the horizontal and vertical groups have in common, so the two classes registered
  // after it are empty. A member meant for both belongs here.
  ClassBuilder<HorizontalOrVerticalLayoutGroup>(s, "HorizontalOrVerticalLayoutGroup")
      .BaseClass<LayoutGroup>()
      .Variable("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
      .Variable("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
      .Variable("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
      .Variable("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
      .Variable("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight);
  ClassBuilder<HorizontalLayoutGroup>(s, "HorizontalLayoutGroup").BaseClass<HorizontalOrVerticalLayoutGroup>();
  ClassBuilder<VerticalLayoutGroup>(s, "VerticalLayoutGroup").BaseClass<HorizontalOrVerticalLayoutGroup>();
  // No enum is registered for the constraint, so scripts read and write it as a number. Writes are
  // clamped to 0 to 2 before the cast: 7 is stored as 2 and -1 as 0, and reading back shows the
  // clamped value. The member is a wrapper, hence the value() call in the getter.
  ClassBuilder<GridLayoutGroup>(s, "GridLayoutGroup")
      .BaseClass<LayoutGroup>()
      .Variable("cellSize", &GridLayoutGroup::cellSize)
      .Variable("spacing", &GridLayoutGroup::spacing)
      .Variable("constraintCount", &GridLayoutGroup::constraintCount)
      .Property("constraint", [](GridLayoutGroup& g) { return static_cast<int>(g.constraint.value()); },
                [](GridLayoutGroup& g, int v) { g.constraint = static_cast<GridLayoutGroup::Constraint>(std::clamp(v, 0, 2)); });
  ClassBuilder<ContentSizeFitter>(s, "ContentSizeFitter")
      .BaseClass<Behaviour>()
      .Variable("horizontalFit", &ContentSizeFitter::horizontalFit)
      .Variable("verticalFit", &ContentSizeFitter::verticalFit);
}

void RegisterGraphics(State& s) {
  // Scripts know Sprite as UISprite and make one from a texture. The width and height are those of
  // the sprite's rect, not of the texture, so after SetRect(0, 0, 32, 16) they read 32 and 16.
  ClassBuilder<Sprite>(s, "UISprite")
      .New([](std::shared_ptr<Texture2D> texture) { return Sprite::FromTexture(std::move(texture)); })
      .Variable("name", &Sprite::name)
      .Variable("texture", &Sprite::texture)
      .Variable("pivot", &Sprite::pivot)
      .Method("SetRect", [](Sprite& sp, float x, float y, float w, float h) { sp.rect = {x, y, w, h}; })
      .Method("SetBorder", [](Sprite& sp, float l, float b, float r, float t) {
        // The arguments go into border[0] to border[3] in the order given: l, b, r, t. This is not
        // the order SetPadding of LayoutGroup uses, so values cannot be carried over from one to
        // the other as they stand.
        sp.border[0] = l;
        sp.border[1] = b;
        sp.border[2] = r;
        sp.border[3] = t;
      })
      .Property("width", [](Sprite& sp) { return sp.rect.width; })
      .Property("height", [](Sprite& sp) { return sp.rect.height; });
  // Base of Image and Text below, so what is bound here serves both. The rebuildCount property can
  // be read but not assigned.
  ClassBuilder<Graphic>(s, "Graphic")
      .BaseClass<Behaviour>()
      .Variable("color", &Graphic::color)
      .Variable("raycastTarget", &Graphic::raycastTarget)
      .Property("rectTransform", &Graphic::rectTransform)
      .Property("rebuildCount", &Graphic::rebuildCount)
      .Function("SetVerticesDirty", &Graphic::SetVerticesDirty)
      .Function("SetAllDirty", &Graphic::SetAllDirty)
      .Method("CrossFadeAlpha", [](Graphic& g, float alpha, float duration, bool ignoreTimeScale) {
        // Nothing is returned, so unlike the setters of Tween this cannot be chained. The three
        // arguments are all required, including ignoreTimeScale.
        tween::CrossFadeAlpha(&g, alpha, duration, ignoreTimeScale);
      });
  // SetTexture gives the image the sprite that FromTexture returns instead of editing the one it
  // has. A rect or border set on the old sprite therefore does not carry over, and other images
  // that use the old sprite keep their look.
  ClassBuilder<Image>(s, "Image")
      .BaseClass<Graphic>()
      .Variable("sprite", &Image::sprite)
      .Variable("type", &Image::type)
      .Variable("preserveAspect", &Image::preserveAspect)
      .Variable("fillCenter", &Image::fillCenter)
      .Variable("fillMethod", &Image::fillMethod)
      .Variable("fillAmount", &Image::fillAmount)
      .Variable("fillClockwise", &Image::fillClockwise)
      .Variable("fillOrigin", &Image::fillOrigin)
      .Function("SetNativeSize", &Image::SetNativeSize)
      .Method("SetTexture", [](Image& img, std::shared_ptr<Texture2D> t) { img.sprite = Sprite::FromTexture(std::move(t)); });
  // The fontName property is a shortcut over font. Reading it gives an empty string when no font
  // is set; writing it loads the font by name from UiResources and assigns whatever comes back. A
  // name that does not load therefore leaves the text with no font, not with its previous one.
  ClassBuilder<Text>(s, "Text")
      .BaseClass<Graphic>()
      .Variable("text", &Text::text)
      .Variable("fontSize", &Text::fontSize)
      .Variable("fontStyle", &Text::fontStyle)
      .Variable("lineSpacing", &Text::lineSpacing)
      .Variable("alignment", &Text::alignment)
      .Variable("horizontalOverflow", &Text::horizontalOverflow)
      .Variable("verticalOverflow", &Text::verticalOverflow)
      .Variable("supportRichText", &Text::supportRichText)
      .Variable("font", &Text::font)
      .Property("fontName", [](Text& t) { return t.font ? t.font->name() : std::string(); },
                [](Text& t, const std::string& name) { t.font = UiResources::Default().LoadFont(name); })
      .Property("preferredWidth", &Text::preferredWidth)
      .Property("preferredHeight", &Text::preferredHeight);
  ClassBuilder<Shadow>(s, "Shadow")
      .BaseClass<Behaviour>()
      .Variable("effectColor", &Shadow::effectColor)
      .Variable("effectDistance", &Shadow::effectDistance)
      .Variable("useGraphicAlpha", &Shadow::useGraphicAlpha);
  // Has the same settings as Shadow and adds none, so scripts adjust an outline through
  // effectColor, effectDistance and useGraphicAlpha.
  ClassBuilder<Outline>(s, "Outline").BaseClass<Shadow>();
  ClassBuilder<Mask>(s, "Mask").BaseClass<Behaviour>().Variable("showMaskGraphic", &Mask::showMaskGraphic);
  ClassBuilder<RectMask2D>(s, "RectMask2D").BaseClass<Behaviour>();
  // These functions act on UiResources::Default(), not on anything that belongs to the Lua state.
  // Textures and search folders added by a script are thus seen by all users of that object, the
  // fontName property of Text among them.
  StaticLibraryBuilder(s, "UIResources")
      .StaticFunction("AddTexture", [](const std::string& name, std::shared_ptr<Texture2D> t) {
        UiResources::Default().AddTexture(name, std::move(t));
      })
      .StaticFunction("AddSearchFolder", [](const std::string& folder) { UiResources::Default().AddSearchFolder(folder); })
      // A font by name from the search folders; nil (logged once) when it does not load.
      .StaticFunction("LoadFont", [](const std::string& name) { return UiResources::Default().LoadFont(name); })
      .Params({"name"});
}

void RegisterControls(State& s) {
  // One class for each argument list that the chains of the controls use. They are registered
  // before the controls whose properties return them; a control whose chain has a different
  // argument list needs another line here.
  RegisterEvent<>(s, "UIEvent");
  RegisterEvent<bool>(s, "UIEventBool");
  RegisterEvent<float>(s, "UIEventFloat");
  RegisterEvent<int>(s, "UIEventInt");
  RegisterEvent<std::string>(s, "UIEventString");
  RegisterEvent<Vec2>(s, "UIEventVector2");
  // Base of the controls below and of InputField, Dropdown and DatePicker in RegisterWidgets.
  // SetColors writes four fields of colors and leaves anything else in that structure as it was.
  ClassBuilder<Selectable>(s, "Selectable")
      .BaseClass<Behaviour>()
      .Variable("interactable", &Selectable::interactable)
      .Variable("targetGraphic", &Selectable::targetGraphic)
      .Function("IsInteractable", &Selectable::IsInteractable)
      .Function("Select", &Selectable::Select)
      .Method("SetColors", [](Selectable& sel, ColorF normal, ColorF highlighted, ColorF pressed, ColorF disabled) {
        sel.colors.normalColor = normal;
        sel.colors.highlightedColor = highlighted;
        sel.colors.pressedColor = pressed;
        sel.colors.disabledColor = disabled;
      });
  // The onClick property has no setter: scripts add and remove listeners through the UIEvent and
  // cannot replace the whole chain by assigning to it.
  ClassBuilder<Button>(s, "Button")
      .BaseClass<Selectable>()
      .Property("onClick", [](Button& b) { return EventOf(b, &Button::onClick); });
  // Assigning isOn runs SetIsOn, the same path as a call from C++. An assignment can lead to one
  // setter only, so SetIsOnWithoutNotify is offered as a separate function.
  ClassBuilder<Toggle>(s, "Toggle")
      .BaseClass<Selectable>()
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
      .Function("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
      .Variable("graphic", &Toggle::graphic)
      .Variable("group", &Toggle::group)
      .Property("onValueChanged", [](Toggle& t) { return EventOf(t, &Toggle::onValueChanged); });
  // SetAllTogglesOff always passes true to the C++ method; scripts have no way to choose the
  // argument.
  ClassBuilder<ToggleGroup>(s, "ToggleGroup")
      .BaseClass<Behaviour>()
      .Variable("allowSwitchOff", &ToggleGroup::allowSwitchOff)
      .Function("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
      .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(true); });
  // Both value and normalizedValue are written through setters, while minValue, maxValue and
  // wholeNumbers are bound as members. A script can therefore change the limits without calling
  // SetValue itself.
  ClassBuilder<Slider>(s, "Slider")
      .BaseClass<Selectable>()
      .Property("value", &Slider::value, &Slider::SetValue)
      .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
      .Function("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Variable("minValue", &Slider::minValue)
      .Variable("maxValue", &Slider::maxValue)
      .Variable("wholeNumbers", &Slider::wholeNumbers)
      .Variable("direction", &Slider::direction)
      .Variable("fillRect", &Slider::fillRect)
      .Variable("handleRect", &Slider::handleRect)
      .Property("onValueChanged", [](Slider& sl) { return EventOf(sl, &Slider::onValueChanged); });
  // Takes the same approach as Slider: value goes through its setter, the other settings are bound
  // as members, and onValueChanged gives a new UIEvent at each read.
  ClassBuilder<Scrollbar>(s, "Scrollbar")
      .BaseClass<Selectable>()
      .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
      .Variable("size", &Scrollbar::size)
      .Variable("numberOfSteps", &Scrollbar::numberOfSteps)
      .Variable("direction", &Scrollbar::direction)
      .Variable("handleRect", &Scrollbar::handleRect)
      .Property("onValueChanged", [](Scrollbar& sb) { return EventOf(sb, &Scrollbar::onValueChanged); });
  // The scroll position can be set as a pair or one axis at a time, in each case through a setter.
  // The viewport is the member a script may assign, whereas viewRect is computed by a method and
  // can only be read.
  ClassBuilder<ScrollRect>(s, "ScrollRect")
      .BaseClass<Behaviour>()
      .Variable("content", &ScrollRect::content)
      .Variable("viewport", &ScrollRect::viewport)
      .Variable("horizontal", &ScrollRect::horizontal)
      .Variable("vertical", &ScrollRect::vertical)
      .Variable("movementType", &ScrollRect::movementType)
      .Variable("elasticity", &ScrollRect::elasticity)
      .Variable("inertia", &ScrollRect::inertia)
      .Variable("decelerationRate", &ScrollRect::decelerationRate)
      .Variable("scrollSensitivity", &ScrollRect::scrollSensitivity)
      .Variable("velocity", &ScrollRect::velocity)
      .Variable("horizontalScrollbar", &ScrollRect::horizontalScrollbar)
      .Variable("verticalScrollbar", &ScrollRect::verticalScrollbar)
      .Property("normalizedPosition", &ScrollRect::normalizedPosition, &ScrollRect::SetNormalizedPosition)
      .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::SetHorizontalNormalizedPosition)
      .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                &ScrollRect::SetVerticalNormalizedPosition)
      .Property("viewRect", &ScrollRect::viewRect)
      .Function("StopMovement", &ScrollRect::StopMovement)
      .Property("onValueChanged", [](ScrollRect& sr) { return EventOf(sr, &ScrollRect::onValueChanged); });
}

// BaseEventData is registered before PointerEventData, which names it as its base. Its constructor
// accepts an event system but does not store it, so the new object is the same with or without
// one.
void RegisterEvents(State& s) {
  // Scripts build one to call a listener's select and submit notices
  // themselves; the event system it may be given is the one events run in.
  ClassBuilder<BaseEventData>(s, "BaseEventData")
      .New([](std::optional<EventSystem*>) { return std::make_shared<BaseEventData>(); })
      .Params({"eventSystem"})
      .Variable("used", &BaseEventData::used)
      .Property("selectedObject", [](BaseEventData& e) { return e.selectedObject.Get(); });
  // Scripts may watch a pointer event but not alter it, apart from used, which they can set. Nodes
  // are read through handles, so one destroyed in the meantime comes out as null, and
  // pointerCurrentRaycast gives just the node that was hit. Lua does not own these objects: its
  // box holds a weak reference, so a script that needs a value later has to copy it during the
  // callback and not keep the event.
  ClassBuilder<PointerEventData>(s, "PointerEventData")
      .BaseClass<BaseEventData>()
      .ReadOnly("pointerId", &PointerEventData::pointerId)
      .ReadOnly("position", &PointerEventData::position)
      .ReadOnly("delta", &PointerEventData::delta)
      .ReadOnly("pressPosition", &PointerEventData::pressPosition)
      .ReadOnly("scrollDelta", &PointerEventData::scrollDelta)
      .ReadOnly("button", &PointerEventData::button)
      .ReadOnly("clickCount", &PointerEventData::clickCount)
      .ReadOnly("dragging", &PointerEventData::dragging)
      .Property("pointerEnter", [](PointerEventData& e) { return e.pointerEnter.Get(); })
      .Property("pointerPress", [](PointerEventData& e) { return e.pointerPress.Get(); })
      .Property("rawPointerPress", [](PointerEventData& e) { return e.rawPointerPress.Get(); })
      .Property("pointerDrag", [](PointerEventData& e) { return e.pointerDrag.Get(); })
      .Property("pointerCurrentRaycast", [](PointerEventData& e) { return e.pointerCurrentRaycast.node.Get(); })
      .Property("used", [](PointerEventData& e) { return e.used; }, [](PointerEventData& e, bool v) { e.used = v; })
      .LuaOwns(false);
  // The current property is null when no event system exists. IsPointerOverGameObject asks about
  // pointer -1 when the id is left out, which is also the default of the Inject functions, so
  // input injected without an id and a query without one refer to the same pointer.
  ClassBuilder<EventSystem>(s, "EventSystem")
      .BaseClass<Behaviour>()
      .StaticProperty("current", [] { return EventSystem::current(); })
      .Variable("pixelDragThreshold", &EventSystem::pixelDragThreshold)
      .Property("currentSelectedGameObject", &EventSystem::currentSelectedGameObject)
      .Function("SetSelectedGameObject", &EventSystem::SetSelectedGameObject)
      .Method("IsPointerOverGameObject", [](EventSystem& e, std::optional<int> id) { return e.IsPointerOverGameObject(id.value_or(-1)); })
      // Pointer input for tests and scripts, through the same path as the mouse.
      .StaticFunction("InjectPointerDown", [](Vec2 p, std::optional<int> button, std::optional<int> id) {
        // The button defaults to 0 and the pointer id to -1. A press, move and release that all
        // omit the id therefore belong to one pointer.
        CurrentEvents()->InjectPointerDown(p, button.value_or(0), id.value_or(-1));
      })
      .StaticFunction("InjectPointerMove", [](Vec2 p, std::optional<int> id) { CurrentEvents()->InjectPointerMove(p, id.value_or(-1)); })
      .StaticFunction("InjectPointerUp", [](Vec2 p, std::optional<int> button, std::optional<int> id) {
        // Has the same defaults as the press. A press made with an explicit button or id needs the
        // same numbers here to be released.
        CurrentEvents()->InjectPointerUp(p, button.value_or(0), id.value_or(-1));
      })
      .StaticFunction("InjectScroll", [](Vec2 p, Vec2 delta) { CurrentEvents()->InjectScroll(p, delta); })
      .StaticFunction("InjectClick", [](Vec2 p) {
        // Looks the event system up once so that both halves of the click go to the same one. They
        // use the same point, so there is no movement between press and release that could count
        // as a drag.
        EventSystem* es = CurrentEvents();
        es->InjectPointerDown(p);
        es->InjectPointerUp(p);
      })
      .StaticFunction("RaycastAll", [](Vec2 p) {
        std::vector<RaycastResult> hits;
        // Brings pending layout up to date first. Without it, a control that a script has just
        // moved or created could be tested at its old place.
        Canvas::ForceUpdateCanvases();
        CurrentEvents()->RaycastAll(p, hits);
        std::vector<Node*> nodes;
        // Keeps the order in which RaycastAll reported the hits and passes on the nodes alone; the
        // other fields of RaycastResult do not reach the script.
        for (const RaycastResult& r : hits) nodes.push_back(r.node.Get());
        return nodes;
      });
  // Listeners are filed by event type, which arrives as a plain int and is cast to
  // EventTriggerType. To remove one, a script has to give the same type and the same function it
  // used to add it. The event passed to a listener is a PointerEventData, so the limit on keeping
  // it applies here too.
  ClassBuilder<EventTrigger>(s, "EventTrigger")
      .BaseClass<Behaviour>()
      .Method("AddListener", [](EventTrigger& t, int type, Delegate<void(std::shared_ptr<PointerEventData>)> fn) {
        t.AddListener(static_cast<EventTriggerType>(type), std::move(fn));
      })
      .Method("RemoveListener", [](EventTrigger& t, int type, Delegate<void(std::shared_ptr<PointerEventData>)> fn) {
        t.RemoveListener(static_cast<EventTriggerType>(type), fn);
      })
      .Function("Clear", &EventTrigger::Clear);
  // Kept in a variable, unlike the other enum builders of this group, because the loop adds the
  // values one at a time.
  EnumBuilder<EventTriggerType> types(s, "EventTriggerType");
  // Covers the values from 0 up to but not including Count, which is a bound and not an event. A
  // type added before Count is picked up here without a change, with the name EventTriggerTypeName
  // gives it.
  for (int i = 0; i < static_cast<int>(EventTriggerType::Count); ++i)
    types.Value(EventTriggerTypeName(static_cast<EventTriggerType>(i)), static_cast<EventTriggerType>(i));
}

// These classes build on what RegisterControls sets up: Selectable as a base, and the UIEvent
// classes for their notices. Enums that serve one widget are registered here, each ahead of its
// class.
void RegisterWidgets(State& s) {
  EnumBuilder<InputField::ContentType>(s, "InputField.ContentType")
      .Value("Standard", InputField::ContentType::Standard).Value("IntegerNumber", InputField::ContentType::IntegerNumber)
      .Value("DecimalNumber", InputField::ContentType::DecimalNumber).Value("Alphanumeric", InputField::ContentType::Alphanumeric)
      .Value("Name", InputField::ContentType::Name).Value("EmailAddress", InputField::ContentType::EmailAddress)
      .Value("Password", InputField::ContentType::Password).Value("Pin", InputField::ContentType::Pin);
  EnumBuilder<InputField::LineType>(s, "InputField.LineType")
      .Value("SingleLine", InputField::LineType::SingleLine).Value("MultiLineSubmit", InputField::LineType::MultiLineSubmit)
      .Value("MultiLineNewline", InputField::LineType::MultiLineNewline);
  // Assigning text runs SetText, and SetTextWithoutNotify stands beside it for the other
  // behaviour. The caret position is also written through a setter, while isFocused can only be
  // read: scripts change the focus with ActivateInputField and DeactivateInputField.
  ClassBuilder<InputField>(s, "InputField")
      .BaseClass<Selectable>()
      .Property("text", &InputField::text, &InputField::SetText)
      .Function("SetTextWithoutNotify", &InputField::SetTextWithoutNotify)
      .Variable("textComponent", &InputField::textComponent)
      .Variable("placeholder", &InputField::placeholder)
      .Variable("characterLimit", &InputField::characterLimit)
      .Variable("contentType", &InputField::contentType)
      .Variable("lineType", &InputField::lineType)
      .Variable("readOnly", &InputField::readOnly)
      .Variable("caretColor", &InputField::caretColor)
      .Variable("selectionColor", &InputField::selectionColor)
      .Property("isFocused", &InputField::isFocused)
      .Property("caretPosition", &InputField::caretPosition, &InputField::SetCaretPosition)
      .Function("ActivateInputField", &InputField::ActivateInputField)
      .Function("DeactivateInputField", &InputField::DeactivateInputField)
      .Function("SelectAll", &InputField::SelectAll)
      .Function("Append", &InputField::Append)
      .Property("onValueChanged", [](InputField& f) { return EventOf(f, &InputField::onValueChanged); })
      .Property("onEndEdit", [](InputField& f) { return EventOf(f, &InputField::onEndEdit); })
      .Property("onSubmit", [](InputField& f) { return EventOf(f, &InputField::onSubmit); });
  // Scripts do not get the options list itself, but can walk it with optionCount and
  // GetOptionText. Indices start at 0 here, not at 1 as in Lua tables, so the loop runs from 0 to
  // optionCount - 1.
  ClassBuilder<Dropdown>(s, "Dropdown")
      .BaseClass<Selectable>()
      .Property("value", &Dropdown::value, &Dropdown::SetValue)
      .Function("SetValueWithoutNotify", &Dropdown::SetValueWithoutNotify)
      .Variable("captionText", &Dropdown::captionText)
      .Variable("captionImage", &Dropdown::captionImage)
      .Variable("itemHeight", &Dropdown::itemHeight)
      .Property("optionCount", [](Dropdown& d) { return static_cast<int>(d.options.size()); })
      .Method("GetOptionText", [](Dropdown& d, int i) {
        // With three options, 0 to 2 give their texts, while -1 and 3 give an empty string. An
        // option without text gives the same result, so optionCount is the way to find the end.
        // The test for i >= 0 has to precede the cast to size_t, which would turn -1 into a huge
        // index.
        return i >= 0 && i < static_cast<int>(d.options.size()) ? d.options[static_cast<size_t>(i)].text : std::string();
      })
      .Function("AddOptions", &Dropdown::AddOptions)
      .Function("ClearOptions", &Dropdown::ClearOptions)
      .Function("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Function("Show", &Dropdown::Show)
      .Function("Hide", &Dropdown::Hide)
      .Property("IsExpanded", &Dropdown::IsExpanded)
      .Property("onValueChanged", [](Dropdown& d) { return EventOf(d, &Dropdown::onValueChanged); });
  EnumBuilder<Calendar::Type>(s, "Calendar.Type")
      .Value("Day", Calendar::Type::Day).Value("Month", Calendar::Type::Month).Value("Year", Calendar::Type::Year);
  EnumBuilder<Calendar::Display>(s, "Calendar.Display")
      .Value("Chinese", Calendar::Display::Chinese).Value("English", Calendar::Display::English);
  // Type and display are stored first and the calendar is rebuilt afterwards, so that Rebuild
  // works with the new value; binding them as plain members would leave the old view standing.
  // Assigning the present value again still costs a rebuild. The three click callbacks are bound
  // as members, without the UIEvent wrapper the controls use. The shown month and the selected
  // date are separate values, and both can only be read from here.
  ClassBuilder<Calendar>(s, "Calendar")
      .BaseClass<Behaviour>()
      .Property("CalendarType", [](Calendar& c) { return c.CalendarType; },
                [](Calendar& c, Calendar::Type t) { c.CalendarType = t; c.Rebuild(); })
      .Property("DisplayType", [](Calendar& c) { return c.DisplayType; },
                [](Calendar& c, Calendar::Display d) { c.DisplayType = d; c.Rebuild(); })
      .Variable("onDayClick", &Calendar::onDayClick)
      .Variable("onMonthClick", &Calendar::onMonthClick)
      .Variable("onYearClick", &Calendar::onYearClick)
      .Method("ShowMonth", &Calendar::ShowMonth)
      .Function("Previous", &Calendar::Previous)
      .Function("Next", &Calendar::Next)
      .Property("shownYear", [](Calendar& c) { return c.shown.year; })
      .Property("shownMonth", [](Calendar& c) { return c.shown.month; })
      .Property("selectedDate", [](Calendar& c) { return c.selected.ToString(); });
  // DateTime is written through SetDateTime. Both isOpen and calendar have getters alone, so a
  // script opens and closes the picker with Open and Close and reaches the calendar's own settings
  // through the calendar property.
  ClassBuilder<DatePicker>(s, "DatePicker")
      .BaseClass<Selectable>()
      .Property("DateTime", &DatePicker::DateTime, &DatePicker::SetDateTime)
      .Variable("label", &DatePicker::label)
      .Property("isOpen", &DatePicker::isOpen)
      .Property("calendar", &DatePicker::calendar)
      .Function("Open", &DatePicker::Open)
      .Function("Close", &DatePicker::Close)
      .Property("onDateChanged", [](DatePicker& p) { return EventOf(p, &DatePicker::onDateChanged); });
}

}  // namespace

// Entry point for the whole group. Component and Behaviour, the bases of many classes here, are
// not registered by any of the functions in this file.
void RegisterUiClasses(State& state) {
  RegisterFontClasses(state);
  RegisterEnums(state);
  RegisterLayout(state);
  RegisterGraphics(state);
  // Has to stay ahead of RegisterWidgets, whose InputField, Dropdown and DatePicker derive from
  // Selectable and return UIEvent objects, both registered in this call.
  RegisterControls(state);
  RegisterEvents(state);
  RegisterWidgets(state);
}

}  // namespace lua

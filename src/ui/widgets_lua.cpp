/*
 * Describes the small widgets twice, once as Lua classes and once as template types. The two lists
 * are independent: a member added to one does not appear in the other, and some members are
 * deliberately reachable from scripts alone. Thin lambdas stand in where a script may leave out
 * trailing arguments, filling in the defaults that Lua cannot take from the C++ declarations. The
 * message box registers its own template type, which is called from here with the rest.
 */
#include "ui/widgets_lua.h"

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_templates.h"
#include "lua/class_builder.h"
#include "ui/common_message_box.h"
#include "ui/font_set_helper.h"
#include "ui/lumo_followtarget.h"
#include "ui/screen_scalers.h"
#include "ui/tween_widgets.h"

namespace {

using engine::Node;

void RegisterTweenWidgets(lua::State& s) {
  lua::StaticLibraryBuilder(s, "TweenUtils")
      .StaticFunction("TweenOpen", [](Node* node, std::optional<std::function<void()>> callback) {
        // A nil callback becomes an empty std::function, which the pop tests for before attaching
        // it.
        return TweenUtils::TweenOpen(node, callback.value_or(nullptr));
      })
      .Params({"node", "callback"})
      .StaticFunction("TweenClose", [](Node* node, std::optional<std::function<void()>> callback,
                                       std::optional<bool> tweenAlpha) {
        return TweenUtils::TweenClose(node, callback.value_or(nullptr), tweenAlpha.value_or(false));
      })
      .Params({"node", "callback", "tweenAlpha"});
  // `value` and `alpha` are two names for one quantity: both read the alpha of the graphic and
  // write it through SetValue.
  lua::ClassBuilder<TweenAlphaLumo>(s, "TweenAlphaLumo")
      .BaseClass<engine::tween::TweenAlpha>()
      .Variable("IncludeChildren", &TweenAlphaLumo::IncludeChildren)
      .Property("value", &TweenAlphaLumo::value, &TweenAlphaLumo::SetValue)
      .Property("alpha", &TweenAlphaLumo::alpha, &TweenAlphaLumo::SetAlpha)
      .StaticFunction("Begin", [](Node* node, float duration, float alpha, std::optional<float> delay) {
        // Without a delay the tween gets 0, the same default as in C++.
        return TweenAlphaLumo::Begin(node, duration, alpha, delay.value_or(0));
      })
      .Params({"node", "duration", "alpha", "delay"});
  // A press walks the list as it stands, so a script that replaces Tweens changes what the next
  // press plays.
  lua::ClassBuilder<TweenButton>(s, "TweenButton")
      .BaseClass<engine::Behaviour>()
      .Variable("Tweens", &TweenButton::Tweens)
      .Function("OnClickBtn", &TweenButton::OnClickBtn);
}

void RegisterScreenWidgets(lua::State& s) {
  // Has no members of its own for scripts; they get what its base class offers.
  lua::ClassBuilder<DynamicCanvasScaler>(s, "DynamicCanvasScaler").BaseClass<engine::Behaviour>();
  lua::ClassBuilder<ScaleWithScreen>(s, "ScaleWithScreen")
      .BaseClass<engine::Behaviour>()
      .Variable("StandardSize", &ScaleWithScreen::StandardSize);
  lua::ClassBuilder<LumoScaler>(s, "LumoScaler")
      .BaseClass<engine::Behaviour>()
      .Variable("Factor", &LumoScaler::Factor)
      .Variable("Start", &LumoScaler::Start);
  // Target can be set from a template as well, but the camera and the canvas rectangle have only
  // their setters here.
  lua::ClassBuilder<LumoFollowtarget>(s, "LumoFollowtarget")
      .BaseClass<engine::Behaviour>()
      .Variable("Target", &LumoFollowtarget::Target)
      .Function("SetTarget", &LumoFollowtarget::SetTarget)
      .Params({"target"})
      .Function("SetCam", &LumoFollowtarget::SetCam)
      .Params({"camera"})
      .Function("SetCanvasTrans", &LumoFollowtarget::SetCanvasTrans)
      .Params({"canvasRect"});
  lua::ClassBuilder<FontSetHelper>(s, "FontSetHelper")
      .BaseClass<engine::Behaviour>()
      .Variable("ReplaceFont", &FontSetHelper::ReplaceFont)
      .Variable("Style", &FontSetHelper::Style)
      .Variable("Set", &FontSetHelper::Set);
}

}  // namespace

void RegisterSmallWidgetClasses(lua::State& s) {
  // Params names the arguments of the function just before it, so a new function must go after
  // that list, not between the two.
  lua::ClassBuilder<CommonMessageBox>(s, "CommonMessageBox")
      .BaseClass<engine::Behaviour>()
      .Variable("ConfirmBtn", &CommonMessageBox::ConfirmBtn)
      .Variable("CancelBtn", &CommonMessageBox::CancelBtn)
      .Variable("TipText", &CommonMessageBox::TipText)
      .Function("Show", &CommonMessageBox::Show)
      .Params({"text", "onConfirm", "onCancel"})
      .Function("OnConfirm", &CommonMessageBox::OnConfirm)
      .Params({"clicked"})
      .Function("OnCancel", &CommonMessageBox::OnCancel)
      .Params({"clicked"})
      .Function("Hide", &CommonMessageBox::Hide);
  RegisterTweenWidgets(s);
  RegisterScreenWidgets(s);
}

// The registered names match what TypeName returns for the tween classes. Fields not listed here
// cannot be set by a template, even when scripts can reach them.
void RegisterSmallWidgetTemplateTypes() {
  using engine::Field;
  using engine::TemplateRegistry;
  RegisterMessageBoxTemplateType();
  // The timing and end values are inherited, yet they are listed along with the class's own field,
  // as this registration names each field it offers.
  TemplateRegistry::Register<TweenAlphaLumo>(
      "TweenAlphaLumo", Field("from", &TweenAlphaLumo::from), Field("to", &TweenAlphaLumo::to),
      Field("duration", &TweenAlphaLumo::duration), Field("delay", &TweenAlphaLumo::delay),
      Field("IncludeChildren", &TweenAlphaLumo::IncludeChildren));
  // Left empty in a template, the list is filled on waking with the tweeners of the same node.
  TemplateRegistry::Register<TweenButton>("TweenButton", Field("Tweens", &TweenButton::Tweens));
  TemplateRegistry::Register<DynamicCanvasScaler>("DynamicCanvasScaler");
  TemplateRegistry::Register<ScaleWithScreen>("ScaleWithScreen", Field("StandardSize", &ScaleWithScreen::StandardSize));
  TemplateRegistry::Register<LumoScaler>("LumoScaler", Field("Factor", &LumoScaler::Factor), Field("Start", &LumoScaler::Start));
  TemplateRegistry::Register<LumoFollowtarget>("LumoFollowtarget", Field("Target", &LumoFollowtarget::Target));
  // Built apart from the registration because its codec has to be replaced before the field is
  // handed over; the other fields keep the one that Field gives them.
  engine::TemplateField replaceFont = Field("ReplaceFont", &FontSetHelper::ReplaceFont);
  replaceFont.codec = engine::ui::FontNameCodec();
  TemplateRegistry::Register<FontSetHelper>("FontSetHelper", replaceFont, Field("Style", &FontSetHelper::Style),
                                            Field("Set", &FontSetHelper::Set));
}

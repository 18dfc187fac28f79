/*
 * Registers the HUD with a Lua state: the HudTitleAttribute class with its fields, two enums and a
 * static library named HUDSystem. A script fills a HudTitleAttribute and hands it to one of the
 * Push calls, and a thin lambda forwards the arguments to the C++ HUDSystem. The lambdas capture
 * nothing; the one object they share is the default style that StyleOr supplies when a script
 * passes nil.
 */
#include "hud/hud_lua.h"

#include "engine/node.h"
#include "hud/hud_system.h"
#include "lua/class_builder.h"

namespace {

// A missing style (nil) is the default style.
const HudTitleAttribute& StyleOr(const HudTitleAttribute* style) {
  // Built on the first call and kept to the end of the process, so the returned reference stays
  // valid; const, because every push without a style shares it.
  static const HudTitleAttribute kDefault;
  return style ? *style : kDefault;
}

}  // namespace

void RegisterHudClasses(lua::State& s) {
  using A = HudTitleAttribute;
  // The quoted names are what scripts write. A C++ field can be renamed behind its string, but
  // changing a string breaks the scripts that use it.
  lua::ClassBuilder<HudTitleAttribute>(s, "HudTitleAttribute")
      .Constructor<>()
      .Variable("Style", &A::Style)
      .Variable("clrShadow", &A::clrShadow)
      .Variable("OffsetX", &A::OffsetX)
      .Variable("OffsetY", &A::OffsetY)
      .Variable("clrLeftUp", &A::clrLeftUp)
      .Variable("clrLeftDown", &A::clrLeftDown)
      .Variable("clrRightUp", &A::clrRightUp)
      .Variable("clrRightDown", &A::clrRightDown)
      .Variable("CharGap", &A::CharGap)
      .Variable("LineGap", &A::LineGap)
      .Variable("Height", &A::Height)
      .Variable("AlignType", &A::AlignType)
      .Variable("LockMaxHeight", &A::LockMaxHeight)
      .Variable("SpriteReduceHeight", &A::SpriteReduceHeight)
      .Variable("SpriteOffsetY", &A::SpriteOffsetY)
      .Variable("FontOffsetY", &A::FontOffsetY);
  lua::EnumBuilder<HudTitleAttribute::Effect>(s, "HudTitleAttribute.Effect")
      .Value("None", A::Effect::None)
      .Value("Shadow", A::Effect::Shadow)
      .Value("Outline", A::Effect::Outline);
  lua::EnumBuilder<HUDAlignType>(s, "HUDAlignType")
      .Value("align_left", HUDAlignType::align_left)
      .Value("align_center", HUDAlignType::align_center)
      .Value("align_right", HUDAlignType::align_right);
  // The parameter lists written here are the script signatures, in this order. Lambdas without a
  // return statement give the script nothing back, whatever HUDSystem returns.
  lua::StaticLibraryBuilder(s, "HUDSystem")
      .StaticFunction("Init", [](const std::string& settings, const std::string& font) { HUDSystem::Init(settings, font); })
      .StaticFunction("Dispose", [] { HUDSystem::Dispose(); })
      .StaticFunction("CreateTitle", [](engine::Node* node, float offsetY) { return HUDSystem::CreateTitle(node, offsetY); })
      .StaticFunction("CreateMainTitle",
                      [](engine::Node* node, float offsetY) { return HUDSystem::CreateMainTitle(node, offsetY); })
      .StaticFunction("DestroyTitle", [](int32_t id) { HUDSystem::DestroyTitle(id); })
      .StaticFunction("SwitchTitle", [](int32_t id, bool show) { HUDSystem::SwitchTitle(id, show); })
      .StaticFunction("PushTextIntoTitle",
                      [](int32_t id, const std::string& text, const HudTitleAttribute* style, bool newLine) {
                        // newLine follows the style, so a script that wants the default style
                        // still passes nil in third place: (id, text, nil, true).
                        return HUDSystem::PushTextIntoTitle(id, text, StyleOr(style), newLine);
                      })
      .StaticFunction("PushIconIntoTitle",
                      [](int32_t id, const std::string& sprite, const HudTitleAttribute* style, bool newLine) {
                        return HUDSystem::PushIconIntoTitle(id, sprite, StyleOr(style), newLine);
                      })
      .StaticFunction("PushProgressBarIntoTitle",
                      [](int32_t id, int32_t bgWidth, int32_t bgHeight, const std::string& bgSprite, int32_t barWidth,
                         int32_t barHeight, const std::string& barSprite, const HudTitleAttribute* style,
                         bool newLine) {
                        // Two groups of width, height and sprite: the background first, then the
                        // bar. The sizes are plain integers, so swapped ones pass without an
                        // error.
                        return HUDSystem::PushProgressBarIntoTitle(id, bgWidth, bgHeight, bgSprite, barWidth,
                                                                   barHeight, barSprite, StyleOr(style), newLine);
                      })
      .StaticFunction("SetBarProgress",
                      [](int32_t id, int32_t bar, float progress) { return HUDSystem::SetBarProgress(id, bar, progress); })
      .StaticFunction("ShowTalk", [](engine::Node* node, const std::string& text, float offsetY, float showTime,
                                     int32_t colourIndex) { HUDSystem::ShowTalk(node, text, offsetY, showTime, colourIndex); })
      .StaticFunction("AddHudNumber",
                      [](engine::Node* node, int32_t type, bool hasNumber, int64_t number, bool showHead, bool showPlus,
                         bool showMinus) {
                        // With hasNumber false the number and both sign flags are ignored and at
                        // most the head sprite appears.
                        HUDSystem::AddHudNumber(node, type, hasNumber, number, showHead, showPlus, showMinus);
                      })
      .StaticFunction("AddHudNumberStr", [](engine::Node* node, int32_t type, const std::string& text, bool showPlus,
                                            bool showMinus, bool showHead) {
        // The flags run plus, minus, head here but head, plus, minus in AddHudNumber; all are
        // bools, so a mix-up raises no error.
        HUDSystem::AddHudNumberStr(node, type, text, showPlus, showMinus, showHead);
      });
}

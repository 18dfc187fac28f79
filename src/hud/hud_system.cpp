/*
 * Offers the HUD to the rest of the game as plain calls that forward to the title, number and talk
 * renderers. Init has to run first, because it sets the template paths and loads the tables and
 * settings. Titles are named by the id that CreateTitle or CreateMainTitle returns; calls that
 * change a title look the id up each time, so an unknown one yields false, -1 or no action.
 */
#include "hud/hud_system.h"

#include "atlas/c_atlas_mng.h"
#include "atlas/ui_prefab_loader.h"
#include "hud/hud_emoticons.h"
#include "hud/hud_mesh.h"
#include "hud/hud_number_render.h"
#include "hud/hud_setting.h"
#include "hud/hud_talk.h"
#include "hud/hud_title_render.h"

namespace {

using Render = HUDTitleInfo::HUDTitleRender;

HUDTitleInfo* Find(int32_t titleID) { return Render::Instance().GetTitle(titleID); }

// Runs `push` inside a line of its own when asked; otherwise the element
// joins the next line that is ended.
template <class Push>
auto InLine(HUDTitleInfo& title, bool newLine, Push push) {
  if (newLine) title.BeginTitle();
  // Kept in a variable so the line can be closed after the push and the result still returned;
  // push must therefore return a value.
  auto result = push();
  if (newLine) title.EndTitle();
  return result;
}

}  // namespace

void HUDSystem::Init(const std::string& settingsPath, const std::string& fontPath) {
  // Set before anything below loads a template, since loading goes by these paths.
  UIPrefabLoader::SettingPrefabPath = settingsPath;
  UIPrefabLoader::FontPrefabPath = fontPath;
  Render::Instance();
  // Settings turn sprite names into ids: the catalogue must be read first.
  if (CAtlasMng* mng = CAtlasMng::instance()) mng->LoadCfgNow();
  hud_emoticons::LoadTable();
  // Loads the settings now instead of at first use. An existing instance is returned as it is, so
  // a second Init with another path does not reload them unless HudSetting::Reset ran in between.
  HudSetting::Instance();
  Render::Instance().OnEnterGame();
}

void HUDSystem::Dispose() { HUDMesh::OnLeaveGame(); }

int32_t HUDSystem::CreateTitle(engine::Node* node, float offsetY) {
  return Render::Instance().RegisterTitle(node, offsetY, false);
}

int32_t HUDSystem::CreateMainTitle(engine::Node* node, float offsetY) {
  return Render::Instance().RegisterTitle(node, offsetY, true);
}

void HUDSystem::DestroyTitle(int32_t titleID) { Render::Instance().ReleaseTitle(titleID); }

void HUDSystem::SwitchTitle(int32_t titleID, bool show) {
  if (HUDTitleInfo* title = Find(titleID)) title->ShowTitle(show);
}

// True means only that the title exists; what PushText returned is dropped.
bool HUDSystem::PushTextIntoTitle(int32_t titleID, const std::string& text, const HudTitleAttribute& style,
                                  bool newLine) {
  HUDTitleInfo* title = Find(titleID);
  if (!title) return false;
  InLine(*title, newLine, [&] { return title->PushText(text, style); });
  return true;
}

bool HUDSystem::PushIconIntoTitle(int32_t titleID, const std::string& spriteName, const HudTitleAttribute& style,
                                  bool newLine) {
  HUDTitleInfo* title = Find(titleID);
  if (!title) return false;
  InLine(*title, newLine, [&] { return title->PushIcon(spriteName, style); });
  return true;
}

// Returns PushBlood's result, or -1 for an unknown title; check for that before using the value as
// a bar index.
int32_t HUDSystem::PushProgressBarIntoTitle(int32_t titleID, int32_t bgWidth, int32_t bgHeight,
                                            const std::string& bgSprite, int32_t barWidth, int32_t barHeight,
                                            const std::string& barSprite, const HudTitleAttribute& style,
                                            bool newLine) {
  HUDTitleInfo* title = Find(titleID);
  if (!title) return -1;
  return InLine(*title, newLine,
                [&] { return title->PushBlood(bgWidth, bgHeight, bgSprite, barWidth, barHeight, barSprite, style); });
}

// barIndex and progress are passed on unchecked, so true tells only that the title was found.
bool HUDSystem::SetBarProgress(int32_t titleID, int32_t barIndex, float progress) {
  HUDTitleInfo* title = Find(titleID);
  if (!title) return false;
  title->SetBloodProgress(barIndex, progress);
  return true;
}

void HUDSystem::AddHudNumber(engine::Node* node, int32_t type, bool hasNumber, int64_t number, bool showHead,
                             bool showPlus, bool showMinus) {
  HUDNumberRender::Instance().AddHudNumber(node, type, hasNumber, number, showHead, showPlus, showMinus);
}

// showHead comes last here but first among the flags of AddHudNumber. All three are bool, so a
// mixed-up order still compiles.
void HUDSystem::AddHudNumberStr(engine::Node* node, int32_t type, const std::string& text, bool showPlus,
                                bool showMinus, bool showHead) {
  HUDNumberRender::Instance().AddHudNumberStr(node, type, text, showPlus, showMinus, showHead);
}

void HUDSystem::ShowTalk(engine::Node* node, const std::string& text, float offsetY, float showTime,
                         int32_t colourIndex) {
  HUDTalk::HUDTalkRender::Instance().ShowTalk(node, text, offsetY, showTime, colourIndex);
}

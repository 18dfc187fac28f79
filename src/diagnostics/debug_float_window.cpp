/*
 * Draws a small overlay window whose button shows the frame rate and opens the debug panel. Update
 * feeds the counter, and Draw, registered with the overlay from OnEnable to OnDisable, reads it.
 * The label passes through rich-text markup, which Draw splits into plain text and a colour
 * because ImGui does not interpret such tags.
 */
#include "diagnostics/debug_float_window.h"

#include <imgui.h>

#include <cstdio>

#include "diagnostics/debug_panel.h"
#include "diagnostics/overlay_style.h"
#include "diagnostics/overlay_window.h"
#include "diagnostics/rich_text.h"
#include "engine/player.h"

// Each new window copies these in its member initialisers, so a later change reaches only windows
// made afterwards.
engine::Rect DebugFloatWindow::s_IconRect{10, 10, 60, 60};
float DebugFloatWindow::s_WindowScale = 1;
engine::Rect DebugFloatWindow::s_WindowRect{10, 10, 640, 480};

std::string DebugFloatWindow::FpsLabel(float fps) {
  const engine::Rgba32 white = engine::ColorF{1, 1, 1, 1}.ToRgba32();
  // The markup and prefix take 37 characters and the longest finite float 43 with its sign and
  // decimals, so the text fits.
  char buf[96];
  std::snprintf(buf, sizeof buf, "<color=#%02x%02x%02x%02x><b>FPS: %.2f</b></color>", white.r, white.g, white.b, white.a,
                static_cast<double>(fps));
  return buf;
}

void DebugFloatWindow::Update() {
  const engine::Time& t = engine::Player::Current()->time();
  fpsCounter.Update(t.deltaTime, t.unscaledDeltaTime);
}

void DebugFloatWindow::OnEnable() { diagnostics::AddToOverlay(engine::Delegate<void()>::Bind<&DebugFloatWindow::Draw>(this)); }

void DebugFloatWindow::OnDisable() { diagnostics::RemoveFromOverlay(engine::Delegate<void()>::Bind<&DebugFloatWindow::Draw>(this)); }

void DebugFloatWindow::Draw() {
  diagnostics::OverlayStyle style(skin, windowScale);
  const diagnostics::PlainLabel title = diagnostics::StripRichText(kTitle);
  ImGui::SetNextWindowPos(ImVec2(iconRect.x, iconRect.y), ImGuiCond_Always);
  // The size of iconRect is only a minimum; auto-resize may grow the window to fit its controls.
  ImGui::SetNextWindowSizeConstraints(ImVec2(iconRect.width, iconRect.height), ImVec2(1e6f, 1e6f));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin((title.text + "##DebugFloatWindow").c_str(), nullptr, flags)) {
    ImGui::SetWindowFontScale(windowScale);
    // The drag strip: the top 25 pixels across the whole window.
    const float width = std::min(dragRect.width, ImGui::GetContentRegionAvail().x);
    // dragRect is infinitely wide by default, so the width is cut to the available space, and it
    // is kept at 1 or more because ImGui rejects a zero-sized invisible button.
    ImGui::InvisibleButton("drag", ImVec2(std::max(1.0f, width), dragRect.height * windowScale));
    if (ImGui::IsItemActive()) {
      iconRect.x += ImGui::GetIO().MouseDelta.x;
      iconRect.y += ImGui::GetIO().MouseDelta.y;
    }
    ImGui::Dummy(ImVec2(0, 5 * windowScale));
    const diagnostics::PlainLabel label = diagnostics::StripRichText(FpsLabel(fpsCounter.CurrentFps));
    if (label.color)
      ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(label.color->r, label.color->g, label.color->b, label.color->a));
    const bool pressed = ImGui::Button((label.text + "##fps").c_str(), ImVec2(100 * windowScale, 40 * windowScale));
    // The pop has the same condition as the push, since ImGui's colour stack must balance.
    if (label.color) ImGui::PopStyleColor();
    // The window may have been moved by its title bar too: it stays there.
    const ImVec2 pos = ImGui::GetWindowPos();
    iconRect.x = pos.x;
    iconRect.y = pos.y;
    if (pressed) DebugPanel::Open(windowRect);
  }
  // ImGui needs End after each Begin, even one that returned false.
  ImGui::End();
}

/*
 * Counts frames against the player's delta time and shows the latest average as an overlay label.
 * Update alone computes frameRate and Draw only reads it, so the label keeps its value between
 * measurements. OnEnable and OnDisable build the same delegate, which pairs each removal with its
 * registration.
 */
#include "diagnostics/fps_display.h"

#include <imgui.h>

#include "diagnostics/overlay_window.h"
#include "engine/player.h"
#include "util/text_format.h"

void FpsDisplay::Start() { timePassed = 0; }

void FpsDisplay::Update() {
  frameCount += 1;
  timePassed += engine::Player::Current()->time().deltaTime;
  // With the default of 1 second, 61 frames adding up to 1.02 s give 61 / 1.02, about 59.8.
  if (timePassed > FpsMeasuringDelta) {
    frameRate = static_cast<float>(frameCount) / timePassed;
    frameCount = 0;
    timePassed = 0;
  }
}

void FpsDisplay::OnEnable() { diagnostics::AddToOverlay(engine::Delegate<void()>::Bind<&FpsDisplay::Draw>(this)); }

void FpsDisplay::OnDisable() { diagnostics::RemoveFromOverlay(engine::Delegate<void()>::Bind<&FpsDisplay::Draw>(this)); }

void FpsDisplay::Draw() {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2 - 40, 200));
  ImGui::SetNextWindowSize(ImVec2(200, 200));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin("##FpsDisplay", nullptr, flags)) {
    ImGui::SetWindowFontScale(40.0f / ImGui::GetFont()->FontSize);  // font size 40
    ImGui::TextColored(ImVec4(1, 0.5f, 0, 1), "%s", ("FPS: " + util::ToText(frameRate)).c_str());
  }
  // ImGui needs End after each Begin, even when Begin returned false.
  ImGui::End();
}

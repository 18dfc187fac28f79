/*
 * Runs a tabbed ImGui panel for inspecting the running game. Instance finds or creates the panel,
 * Open makes it visible, and Draw, called by the overlay while the component is enabled, hands
 * each frame to the selected tab. Update samples frame times even while the panel is closed, so
 * the graph has data as soon as it opens. Tab and focus requests are kept in members and used up
 * by a later draw, which lets them be made outside an ImGui frame.
 */
#include "diagnostics/debug_panel.h"

#include <imgui.h>

#include <algorithm>
#include <typeindex>

#include "diagnostics/log_view.h"
#include "diagnostics/overlay_window.h"
#include "engine/render/frame_renderer.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/templates/template_json.h"
#include "lua/looper.h"

namespace {

// userName carries the log level here. Whatever is neither \"Warning\" nor \"Log\" counts as an
// error, the same split that Shown uses, so colour and filter agree.
ImVec4 LineColour(const diagnostics::ChatLine& l) {
  if (l.userName == "Warning") return ImVec4(1.0f, 0.8f, 0.3f, 1);
  if (l.userName == "Log") return ImVec4(0.9f, 0.9f, 0.9f, 1);
  return ImVec4(1.0f, 0.4f, 0.4f, 1);
}

bool Shown(const DebugPanel& p, const diagnostics::ChatLine& l) {
  if (l.userName == "Log") return p.showInfo;
  if (l.userName == "Warning") return p.showWarnings;
  return p.showErrors;
}

// Looks the component up by its dynamic type and writes its registered fields into a temporary
// JSON object, one text row per key. An unregistered type gets the \"(no fields)\" row.
void DrawFields(engine::Component& c) {
  const engine::TemplateRegistry::ComponentType* type =
      engine::TemplateRegistry::Default().FindByType(std::type_index(typeid(c)));
  if (!type || type->fields.empty()) {
    ImGui::TextDisabled("(no fields)");
    return;
  }
  engine::Json out = engine::Json::object();
  engine::TemplateWriteContext ctx;
  ctx.root = c.node();
  engine::WriteTemplateFields(type->fields, type->self(&c), out, ctx);
  for (auto it = out.begin(); it != out.end(); ++it)
    ImGui::Text("%s: %s", it.key().c_str(), engine::Describe(it.value()).c_str());
}

void DrawNode(engine::Node& n) {
  // The address serves as the ImGui id, so siblings with equal names open and close independently.
  ImGui::PushID(&n);
  const std::string label = n.name() + (n.activeSelf() ? "" : " (inactive)") + (n.hidden() ? " (hidden)" : "");
  if (ImGui::TreeNode(label.c_str())) {
    const engine::Vec3 p = n.localPosition();
    ImGui::TextDisabled("layer %d, tag %s, position (%.2f, %.2f, %.2f)", n.layer(), n.tag().c_str(), p.x, p.y, p.z);
    for (size_t i = 0; i < n.componentCount(); ++i) {
      engine::Component* c = n.GetComponentAt(i);
      ImGui::PushID(c);
      if (ImGui::TreeNode(c->TypeName())) {
        DrawFields(*c);
        ImGui::TreePop();
      }
      ImGui::PopID();
    }
    // Children are visited only while this node is expanded, so the cost follows what is open and
    // not the size of the tree.
    for (size_t i = 0; i < n.childCount(); ++i) DrawNode(*n.GetChild(i));
    ImGui::TreePop();
  }
  ImGui::PopID();
}

}  // namespace

// Returns null without a current player. The LogView is put on the same node because logView()
// looks for it there.
DebugPanel* DebugPanel::Instance() {
  engine::Player* p = engine::Player::Current();
  if (!p) return nullptr;
  if (auto* panel = p->world().FindObjectOfType<DebugPanel>(true)) return panel;
  engine::Node* n = engine::Node::Create("DebugPanel");
  n->SetHidden(true);
  n->DontDestroyOnLoad();
  n->AddComponent<LogView>();
  return n->AddComponent<DebugPanel>();
}

DebugPanel* DebugPanel::Open(engine::Rect rect) {
  DebugPanel* panel = Instance();
  if (!panel) return nullptr;
  // The rectangle counts only until the first visible draw sets placed_; later calls reopen the
  // window without moving it.
  if (!panel->placed_) panel->rect_ = rect;
  panel->open_ = true;
  return panel;
}

void DebugPanel::ShowTab(PanelTab tab) {
  selectTab_ = static_cast<int>(tab);
  if (tab == PanelTab::Lua) focusInput_ = true;
}

LogView* DebugPanel::logView() const { return node()->GetComponent<LogView>(); }

// The Lua state is null if the player, the looper or its life is missing, and EvaluateLine is
// still called with it. The outcome enters the history either way, successful or not.
diagnostics::ConsoleResult DebugPanel::Evaluate(const std::string& line) {
  engine::Player* p = engine::Player::Current();
  lua::Looper* looper = p ? p->world().FindObjectOfType<lua::Looper>(true) : nullptr;
  lua_State* L = looper && looper->life() ? looper->life()->L : nullptr;
  diagnostics::ConsoleResult r = diagnostics::EvaluateLine(L, line, consoleLimits);
  // The history gets a copy, so the result can still be returned after trimming, even with
  // maxHistory at 0.
  history_.push_back({line, r});
  while (history_.size() > maxHistory) history_.pop_front();
  return r;
}

void DebugPanel::Update() {
  const engine::Time& t = engine::Player::Current()->time();
  fps_.Update(t.deltaTime, t.unscaledDeltaTime);
  frameTimes_[frameNext_] = t.unscaledDeltaTime * 1000.0f;
  // After the step frameNext_ names the oldest slot, the next to be overwritten: 239 wraps to 0.
  frameNext_ = (frameNext_ + 1) % kFrameSamples;
}

void DebugPanel::OnEnable() { diagnostics::AddToOverlay(engine::Delegate<void()>::Bind<&DebugPanel::Draw>(this)); }

void DebugPanel::OnDisable() { diagnostics::RemoveFromOverlay(engine::Delegate<void()>::Bind<&DebugPanel::Draw>(this)); }

void DebugPanel::Draw() {
  if (!open_) return;
  if (!placed_) {
    ImGui::SetNextWindowPos(ImVec2(rect_.x, rect_.y));
    ImGui::SetNextWindowSize(ImVec2(rect_.width, rect_.height));
    placed_ = true;
  }
  // Passing open_ gives the window a close button that clears it, so the next Draw returns early.
  if (ImGui::Begin("Debug panel", &open_, ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::BeginTabBar("tabs")) {
      // The order must match PanelTab, because the loop index is cast to it; a new tab also needs
      // the loop bound raised and a case in DrawTab.
      static const char* const kTabs[] = {"Log", "Frames", "Nodes", "Render", "Lua"};
      for (int i = 0; i < 5; ++i) {
        const ImGuiTabItemFlags flags = selectTab_ == i ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem(kTabs[i], nullptr, flags)) {
          DrawTab(static_cast<PanelTab>(i));
          ImGui::EndTabItem();
        }
      }
      // A requested tab is forced for one draw only; left set, it would override the user's
      // clicks. If the window is collapsed this is not reached and the request waits.
      selectTab_ = -1;
      ImGui::EndTabBar();
    }
  }
  ImGui::End();
}

void DebugPanel::DrawTab(PanelTab tab) {
  switch (tab) {
    case PanelTab::Log: DrawLog(); break;
    case PanelTab::Frames: DrawFrames(); break;
    case PanelTab::Nodes: DrawNodes(); break;
    case PanelTab::Render: DrawRender(); break;
    case PanelTab::Lua: DrawConsole(); break;
  }
}

void DebugPanel::DrawLog() {
  LogView* view = logView();
  if (!view) return;
  view->Drain();
  ImGui::Checkbox("Info", &showInfo);
  ImGui::SameLine();
  ImGui::Checkbox("Warnings", &showWarnings);
  ImGui::SameLine();
  ImGui::Checkbox("Errors", &showErrors);
  ImGui::SameLine();
  if (ImGui::Button("Clear")) view->Chat.Clear();
  ImGui::BeginChild("lines", ImVec2(0, 0), true);
  // Taken once per draw, after Clear may have reset it. The request is spent even if the filter
  // hides its line.
  const size_t target = view->Chat.TakeScrollTarget();
  const auto& lines = view->Chat.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const diagnostics::ChatLine& l = lines[i];
    if (!Shown(*this, l)) continue;
    // Adding the dropped count gives a line a stable id: index 5 with 10 dropped is 15, and after
    // one more drop index 4 with 11 is 15 again. An expanded stack trace thus stays with its line.
    ImGui::PushID(static_cast<int>(i + view->Chat.dropped()));
    const size_t cut = l.message.find("\nStackTrace:");
    // Without a stack trace cut is npos and substr takes the whole message. Otherwise the head
    // ends before the line break, and cut + 1 below starts the detail at \"StackTrace:\".
    const std::string head = "[" + l.time + "] " + l.message.substr(0, cut);
    ImGui::PushStyleColor(ImGuiCol_Text, LineColour(l));
    if (cut == std::string::npos) {
      ImGui::TextWrapped("%s", head.c_str());
    } else if (ImGui::TreeNode("line", "%s", head.c_str())) {
      ImGui::TextWrapped("%s", l.message.substr(cut + 1).c_str());
      ImGui::TreePop();
    }
    ImGui::PopStyleColor();
    if (i == target) ImGui::SetScrollHereY(1.0f);
    ImGui::PopID();
  }
  ImGui::EndChild();
}

void DebugPanel::DrawFrames() {
  float ordered[kFrameSamples];
  float lo = 1e9f, hi = 0, sum = 0;
  for (size_t i = 0; i < kFrameSamples; ++i) {
    // Unrolls the ring so the graph runs from oldest to newest: with frameNext_ at 3 it reads
    // slots 3 to 239, then 0 to 2.
    ordered[i] = frameTimes_[(frameNext_ + i) % kFrameSamples];
    lo = std::min(lo, ordered[i]);
    hi = std::max(hi, ordered[i]);
    sum += ordered[i];
  }
  ImGui::Text("FPS %.1f   frame time: min %.2f ms, mean %.2f ms, max %.2f ms", static_cast<double>(fps_.CurrentFps),
              static_cast<double>(lo), static_cast<double>(sum / kFrameSamples), static_cast<double>(hi));
  // The scale reaches at least 33.4 ms, so small variations are not magnified: a 16 ms peak keeps
  // 33.4, while a 50 ms peak gives 55.
  ImGui::PlotLines("##frametimes", ordered, static_cast<int>(kFrameSamples), 0, "frame time (ms)", 0.0f,
                   std::max(33.4f, hi * 1.1f), ImVec2(-1, 120));
}

void DebugPanel::DrawNodes() {
  engine::World& w = engine::Player::Current()->world();
  for (size_t i = 0; i < w.rootCount(); ++i) DrawNode(*w.GetRoot(i));
}

void DebugPanel::DrawRender() {
  engine::FrameRenderer* r = engine::FrameRenderer::Current();
  if (!r) return;
  const engine::FrameStats& s = r->stats();
  ImGui::Text("Draw calls of the last frame");
  ImGui::BulletText("scene meshes: %lld", s.scene);
  ImGui::BulletText("HUD (camera command buffers): %lld", s.commandBuffers);
  ImGui::BulletText("UI canvases: %lld", s.canvases);
  ImGui::BulletText("overlay: %lld", s.overlay);
}

void DebugPanel::DrawConsole() {
  // A negative height makes the child stop that far above the bottom, leaving one row for the
  // input line.
  ImGui::BeginChild("history", ImVec2(0, -ImGui::GetFrameHeightWithSpacing()), true);
  for (const ConsoleEntry& e : history_) {
    ImGui::TextDisabled("> %s", e.line.c_str());
    ImGui::PushStyleColor(ImGuiCol_Text, e.result.ok ? ImVec4(0.8f, 1, 0.8f, 1) : ImVec4(1, 0.5f, 0.5f, 1));
    ImGui::TextWrapped("%s", e.result.text.c_str());
    ImGui::PopStyleColor();
  }
  ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  if (focusInput_) {
    // ImGui gives the focus to the next widget, so this must come directly before the InputText.
    ImGui::SetKeyboardFocusHere();
    focusInput_ = false;
  }
  if (ImGui::InputText("##line", input_, sizeof input_, ImGuiInputTextFlags_EnterReturnsTrue)) {
    // Enter on an empty line evaluates nothing, but the field is still cleared and focused again
    // for the next line.
    if (input_[0]) Evaluate(input_);
    input_[0] = 0;
    focusInput_ = true;
  }
}

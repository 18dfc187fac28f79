/*
 * Runs the HUD test: four overlay buttons add cubes, delete them, switch the damage numbers and
 * try out a list. Start sets up the HUD system, and enabling or disabling the component adds or
 * removes the button window. While the damage display is on, Update starts a round of numbers at
 * intervals, and ShowDamage passes each number to the showNumber hook. Cube positions and damage
 * rolls draw on one random generator, so the order of clicks and rounds affects both.
 */
#include "scene/hud_stage/player_mng.h"

#include <imgui.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/overlay/overlay.h"
#include "engine/player.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "hud/hud_system.h"
#include "serialization/better_list.h"

namespace {

constexpr float kShowInterval = 0.3f;  // seconds between two rounds of numbers
constexpr float kButtonW = 100, kButtonH = 20, kButtonY = 10;
constexpr const char* kAdd = "添加角色";
constexpr const char* kDelete = "删除角色";
constexpr const char* kShowDamage = "显示伤害";
constexpr const char* kStopDamage = "停止显示";
constexpr const char* kTestList = "测试List";

// engine::Player is the running program with its clock; the unqualified Player further down is the
// component on a cube.
float Now() {
  engine::Player* p = engine::Player::Current();
  return p ? static_cast<float>(p->time().time) : 0.0f;
}

}  // namespace

void PlayerMng::Start() {
  random_.seed(randomSeed);
  // Reads the atlas catalogue, creates the HUD settings and enters the game for the HUD meshes.
  HUDSystem::Init(settingsPath, fontPath);
  started_ = true;
  // The overlay is asked for exactly the characters of these labels, so a new button text has to
  // join this list as well.
  if (engine::FrameRenderer* r = engine::FrameRenderer::Current()) {
    std::string glyphs;
    for (const char* label : {kAdd, kDelete, kShowDamage, kStopDamage, kTestList}) glyphs += label;
    r->overlay().AddGlyphs(glyphs, overlayFontPath);
  }
}

void PlayerMng::OnEnable() {
  if (engine::FrameRenderer* r = engine::FrameRenderer::Current())
    r->overlay().windows().Add(engine::Delegate<void()>::Bind<&PlayerMng::DrawButtons>(this));
}

// Has to bind the same method and object as OnEnable, since that pair identifies the entry to
// remove.
void PlayerMng::OnDisable() {
  if (engine::FrameRenderer* r = engine::FrameRenderer::Current())
    r->overlay().windows().Remove(engine::Delegate<void()>::Bind<&PlayerMng::DrawButtons>(this));
}

// The cubes go before the HUD system is disposed of. started_ pairs Dispose with Init: a component
// destroyed before its Start has set up no HUD.
void PlayerMng::OnDestroy() {
  DeleteAllPlayers();
  if (started_) HUDSystem::Dispose();
}

// The order matters: DrawButtons picks the action by a button's index here, not by its label.
std::vector<PlayerMng::Button> PlayerMng::Buttons() const {
  return {{kAdd, 10, kButtonY, kButtonW, kButtonH},
          {kDelete, 120, kButtonY, kButtonW, kButtonH},
          {m_bShowDamage ? kStopDamage : kShowDamage, 230, kButtonY, kButtonW, kButtonH},
          {kTestList, 340, kButtonY, kButtonW, kButtonH}};
}

void PlayerMng::DrawButtons() {
  // One transparent, undecorated window over the screen holds the buttons.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  // kButtonY doubles as the left margin: 10 + 4 * (100 + 10) = 450 wide and 10 * 2 + 20 = 40 high.
  // The last button ends at 340 + 100 = 440, inside the window.
  ImGui::SetNextWindowSize(ImVec2(kButtonY + 4 * (kButtonW + 10), kButtonY * 2 + kButtonH));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("HudStage", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings);
  const std::vector<Button> buttons = Buttons();
  for (size_t i = 0; i < buttons.size(); ++i) {
    const Button& b = buttons[i];
    ImGui::SetCursorPos(ImVec2(b.x, b.y));
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::Button(b.label, ImVec2(b.w, b.h));
    ImGui::PopID();
    if (!clicked) continue;
    switch (i) {
      case 0: AddPlayer(); break;
      case 1: DeleteAllPlayers(); break;
      case 2: ToggleDamageShow(); break;
      default: {
        const std::vector<int32_t> list = TestList();
        engine::platform_log::Write(engine::LogLevel::Info,
                                    "测试List: " + std::to_string(list.size()) + " items");
      }
    }
  }
  ImGui::End();
  ImGui::PopStyleVar();
}

Player* PlayerMng::AddPlayer() {
  const int32_t id = ++m_nIDCounter;
  // The cube gets no parent, so it does not go away with the PlayerMng node; DeleteAllPlayers has
  // to destroy it.
  engine::Node* cube = engine::Node::Create("Player" + std::to_string(id));
  // Both bounds are included, giving ten positions per axis, and nothing keeps two cubes from
  // landing on the same spot.
  std::uniform_int_distribution<int> coordinate(-5, 4);
  const float x = static_cast<float>(coordinate(random_)), z = static_cast<float>(coordinate(random_));
  cube->SetPosition({x, 0, z});
  cube->SetLocalScale({0.2f, 1, 0.2f});
  auto* renderer = cube->AddComponent<engine::MeshRenderer>();
  renderer->mesh = engine::Mesh::CreateCube();
  renderer->material = std::make_shared<engine::Material>("Standard");
  renderer->material->SetColor({0.86f, 0.56f, 0.34f, 1});
  Player* player = cube->AddComponent<Player>();
  player->m_nID = id;
  // Must be asked before the insertion below: the player that enters an empty map becomes the main
  // one.
  player->m_bMain = m_Players.empty();
  if (player->m_bMain) m_nMainID = id;
  m_Players[id] = player;
  return player;
}

// Handles whose player is already gone are skipped. Clearing the map also lets the next AddPlayer
// choose a new main player; the id counter runs on.
void PlayerMng::DeleteAllPlayers() {
  for (auto& [id, player] : m_Players)
    if (Player* p = player.Get()) p->node()->Destroy();
  m_Players.clear();
  m_nMainID = 0;
}

std::vector<int32_t> PlayerMng::TestList() {
  BetterList<int32_t> list;
  for (int32_t v : {1, 2, 3}) list.Add(v);
  auto array = list.ToArray();
  return {array.begin(), array.end()};
}

void PlayerMng::Update() {
  if (!m_bShowDamage) return;
  const float now = Now();
  // Timed from the last round actually shown, so a slow frame causes no burst to catch up. After a
  // round at 1.0 s, a frame at 1.25 waits and one at 1.35 shows; the next is due after 1.65.
  if (now - lastShow_ <= kShowInterval) return;
  lastShow_ = now;
  ShowDamage();
}

void PlayerMng::ShowDamage() {
  for (auto& [id, handle] : m_Players) {
    Player* p = handle.Get();
    if (!p) continue;
    // Rolled even when no hook is set, so random_ advances the same way with or without a display.
    const StageNumber hurt = p->HurtNumber(random_);
    if (showNumber) showNumber(*p->node(), hurt);
    // The main player gets a second number, for experience, in the same round.
    if (p->m_bMain) {
      const StageNumber exp = Player::ExpNumber(random_);
      if (showNumber) showNumber(*p->node(), exp);
    }
  }
}

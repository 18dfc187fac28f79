// The effect components: renderers kept in order under their canvas, the
// one-shot particle delay and renderer settings, and the data carriers as
// the scene data writes them.
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/particles/particle_system.h"
#include "engine/particles/particle_templates.h"
#include "engine/render/mesh_renderer.h"
#include "engine/templates/node_template.h"
#include "engine/ui/canvas.h"
#include "render/render_fixture.h"
#include "scene/effect_data.h"
#include "scene/effects_lua.h"
#include "scene/partical_order_in_layer.h"
#include "scene/particle_delay.h"

using engine::Node;

namespace {

// Holds pointers to the two renderers of the latest effect built, so tests can read them after the
// components under test have changed them.
class EffectsTest : public rendertest::RenderTest {
 protected:
  EffectsTest() : RenderTest(64, 64) {}

  // An effect under `parent`: a mesh renderer of own order 2 on the effect,
  // and a particle renderer of own order -1 on an inactive child.
  Node* Effect(Node* parent) {
    Node* effect = Node::Create("Effect");
    if (parent) effect->SetParent(parent);
    mesh = effect->AddComponent<engine::MeshRenderer>();
    // The two own orders have opposite signs, so adding a canvas order must keep the particles
    // behind the mesh.
    mesh->sortingOrder = 2;
    Node* sparks = Node::Create("Sparks");
    sparks->SetParent(effect);
    // Inactive on purpose: some components must reach this renderer and others must leave it
    // alone, and the tests tell the two apart by it.
    sparks->SetActive(false);
    particles = sparks->AddComponent<engine::ParticleSystemRenderer>();
    particles->sortingOrder = -1;
    return effect;
  }
  // Both are set by Effect and belong to their nodes; after a renderer's Destroy its pointer must
  // not be read again.
  engine::MeshRenderer* mesh = nullptr;
  engine::ParticleSystemRenderer* particles = nullptr;
};

// A renderer's order is its recorded own order plus the canvas order. With the canvas at 10 the
// mesh gets 10 + 2 = 12 and the particles 10 - 1 = 9.
TEST_F(EffectsTest, RenderersFollowTheirCanvasWithinAFrame) {
  Node* ui = Node::Create("Canvas");
  auto* canvas = ui->AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = 10;
  canvas->sortingLayerName = "UI";
  Node* panel = Node::Create("Panel");
  panel->SetParent(ui);
  Node* effect = Effect(panel);
  // Added after the renderers exist and the effect hangs under the canvas, since the recorded list
  // and the canvas are checked before a frame has run.
  auto* order = effect->AddComponent<ParticalOrderInLayer>();
  EXPECT_EQ(order->canvas(), canvas) << "the nearest canvas above, through the panel";
  ASSERT_EQ(order->recorded().size(), 2u) << "inactive renderers are recorded too";

  const struct {
    int canvasOrder, meshOrder, particleOrder;
  } steps[] = {{10, 12, 9}, {20, 22, 19}, {-3, -1, -4}};
  // The steps go up and then below zero. The sum has to start from the recorded order each time:
  // at 20 the mesh is 22, whereas adding to the previous result would give 32.
  for (const auto& s : steps) {
    canvas->sortingOrder = s.canvasOrder;
    player->Step(1);
    EXPECT_EQ(mesh->sortingOrder, s.meshOrder) << "canvas at " << s.canvasOrder;
    EXPECT_EQ(particles->sortingOrder, s.particleOrder) << "canvas at " << s.canvasOrder;
    EXPECT_EQ(mesh->sortingLayerName, "UI");
    EXPECT_EQ(particles->sortingLayerName, "UI");
  }

  // A renderer destroyed since is skipped, the others still follow.
  mesh->Destroy();
  // A frame passes between destroying the mesh and moving the canvas, so the next change meets a
  // recorded renderer that is already gone.
  player->Step(1);
  canvas->sortingOrder = 30;
  player->Step(1);
  // The surviving renderer gets 30 - 1.
  EXPECT_EQ(particles->sortingOrder, 29);
}

TEST_F(EffectsTest, WithoutACanvasNothingChanges) {
  Node* effect = Effect(nullptr);
  // A layer name that differs from the canvas one in the other test, so an unwanted overwrite
  // would be seen.
  mesh->sortingLayerName = "Foreground";
  auto* order = effect->AddComponent<ParticalOrderInLayer>();
  player->Step(2);
  EXPECT_EQ(order->canvas(), nullptr);
  EXPECT_EQ(mesh->sortingOrder, 2);
  EXPECT_EQ(mesh->sortingLayerName, "Foreground");
  EXPECT_EQ(particles->sortingOrder, -1);
}

TEST_F(EffectsTest, ParticleDelayShiftsActiveSystemsOncePerSet) {
  Node* effect = Node::Create("Effect");
  auto* top = effect->AddComponent<engine::ParticleSystem>();
  top->startDelay = 0.25f;
  Node* child = Node::Create("Child");
  child->SetParent(effect);
  auto* below = child->AddComponent<engine::ParticleSystem>();
  Node* off = Node::Create("Off");
  off->SetParent(effect);
  off->SetActive(false);
  auto* inactive = off->AddComponent<engine::ParticleSystem>();
  auto* delay = effect->AddComponent<ParticleDelay>();
  delay->ChangeDelayTime = 0.5f;
  // Set works as a request: the component clears it when it has applied the delay, and that is
  // what stops later frames from adding it again.
  delay->Set = true;

  const struct {
    bool setBefore;
    int frames;
    float top, below;
  } steps[] = {
      {false, 1, 0.75f, 0.5f},  // the first frame applies it
      {false, 5, 0.75f, 0.5f},  // later frames do not again
      {true, 1, 1.25f, 1.0f},   // setting it again applies it once more
  };
  for (const auto& s : steps) {
    if (s.setBefore) delay->Set = true;
    player->Step(s.frames);
    EXPECT_FALSE(delay->Set);
    EXPECT_FLOAT_EQ(top->startDelay, s.top);
    EXPECT_FLOAT_EQ(below->startDelay, s.below);
  }
  EXPECT_FLOAT_EQ(inactive->startDelay, 0) << "an inactive system keeps its delay";
}

// Only the active mesh takes the new probe settings. The helper then clears its flag and logs one
// line, although three frames run.
TEST_F(EffectsTest, RendererSetHelperSetsProbeUsageOnceAndSaysSo) {
  Node* model = Effect(nullptr);
  auto* helper = model->AddComponent<RendererSetHelper>();
  helper->LightProbeUsage = engine::LightProbeUsage::Off;
  helper->ReflectionProbeUsage = engine::ReflectionProbeUsage::Simple;
  helper->Set = true;
  // Created before the frames so that the message is caught.
  rendertest::LogRecorder log;
  player->Step(3);
  EXPECT_FALSE(helper->Set);
  EXPECT_EQ(mesh->lightProbeUsage, engine::LightProbeUsage::Off);
  EXPECT_EQ(mesh->reflectionProbeUsage, engine::ReflectionProbeUsage::Simple);
  EXPECT_EQ(particles->lightProbeUsage, engine::LightProbeUsage::BlendProbes) << "inactive renderers are left";
  int said = 0;
  // Adds one for each line that equals the message exactly, so a second application would make the
  // count 2.
  for (const auto& [level, text] : log.lines) said += text == "设置成功";
  EXPECT_EQ(said, 1);
}

// Builds a node from JSON holding all the effect components and reads the fields back. No frame is
// stepped, so the values are those the template wrote.
TEST_F(EffectsTest, TemplatesCarryTheEffectComponents) {
  // Both registrations must come before Parse and Instantiate, which meet these types only by
  // their names in the JSON.
  engine::RegisterParticleTemplateTypes();
  RegisterSceneEffectTemplateTypes();
  auto tpl = engine::NodeTemplate::Parse(R"({"root": {"name": "Fx", "components": [
      {"type": "ParticleDelay", "fields": {"ChangeDelayTime": 0.3, "Set": true}},
      {"type": "RendererSetHelper", "fields": {"LightProbeUsage": "Off", "ReflectionProbeUsage": 2}},
      {"type": "FlyPointData", "fields": {"AnimaSequence": ["fly", "hit"]}},
      {"type": "EffectTime", "fields": {"Duation": 1.5}},
      {"type": "CustomTag", "fields": {"Tag": "boss"}},
      {"type": "ParticalOrderInLayer"}]}})",
                                         "fx");
  ASSERT_NE(tpl, nullptr);
  rendertest::LogRecorder log;
  Node* fx = engine::Instantiate(*tpl);
  ASSERT_NE(fx, nullptr) << log.All();
  auto* delay = fx->GetComponent<ParticleDelay>();
  auto* helper = fx->GetComponent<RendererSetHelper>();
  auto* fly = fx->GetComponent<FlyPointData>();
  auto* time = fx->GetComponent<EffectTime>();
  auto* tag = fx->GetComponent<CustomTag>();
  // Checks every pointer at once before the reads below dereference them, and prints the log if a
  // component is missing.
  ASSERT_TRUE(delay && helper && fly && time && tag && fx->GetComponent<ParticalOrderInLayer>()) << log.All();
  EXPECT_FLOAT_EQ(delay->ChangeDelayTime, 0.3f);
  // Still true because no frame has run; the component would clear it on the first one.
  EXPECT_TRUE(delay->Set);
  EXPECT_EQ(helper->LightProbeUsage, engine::LightProbeUsage::Off);
  // The template gives one enum by name, "Off", and the other by number; 2 must arrive as this
  // value.
  EXPECT_EQ(helper->ReflectionProbeUsage, engine::ReflectionProbeUsage::BlendProbesAndSkybox);
  EXPECT_EQ(fly->AnimaSequence, (std::vector<std::string>{"fly", "hit"}));
  EXPECT_FLOAT_EQ(time->Duation, 1.5f);
  EXPECT_EQ(tag->Tag, "boss");
}

}  // namespace

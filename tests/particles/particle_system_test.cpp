// Particle systems: when they emit (rate, bursts, delay, cycles), how long
// particles live, how they move, and how they draw among the scene's meshes.
#include "engine/particles/particle_system.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/particles/particle_templates.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/templates/node_template.h"
#include "render/render_fixture.h"

using engine::Node;
using engine::ParticleSystem;

namespace {

// Adds systems that stay quiet until a test drives them, so particle counts follow from the values
// a test sets.
class ParticleTest : public rendertest::RenderTest {
 protected:
  // The frame size feeds both the probed pixel and the golden image, so changing it means a new
  // golden.
  ParticleTest() : RenderTest(240, 160) {}
  // A system that does not start by itself, with particles that outlive the test.
  ParticleSystem* System(const char* name = "Effect") {
    // Each call makes a new node with its own system, so no particles carry over between cases in
    // one test.
    Node* n = Node::Create(name);
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // The longest run with this value is 3 seconds, so nobody dies and `particleCount()` equals
    // the number emitted.
    ps->startLifetime = 100;
    // With no rate, particles come from the bursts or Emit calls a test adds.
    ps->emission.rateOverTime = 0;
    return ps;
  }
};

TEST_F(ParticleTest, EmitsByRateBurstsAndStartDelay) {
  // Each row starts from a quiet system. A burst is a pair of time within the cycle and count;
  // `duration` is the length of one cycle.
  struct Case {
    const char* what;
    float rate, delay, duration;
    bool loop;
    std::vector<engine::ParticleBurst> bursts;
    float at;  // seconds simulated
    int expected;
  };
  // After a delay of 0.5, 1.5 seconds leave 1 second of emission: 10 by rate and 4 by burst make
  // 14. Cycles of 1 second start at 0, 1 and 2 within 2.5 seconds, so the looping burst gives 3 *
  // 3 = 9. Without looping the rate runs for one second of the three and gives 10.
  const Case cases[] = {
      {"rate alone", 10, 0, 5, true, {}, 1.0f, 10},
      {"burst at the start", 0, 0, 5, true, {{0, 7}}, 0.1f, 7},
      {"burst not reached yet", 0, 0, 5, true, {{0.5f, 3}}, 0.4f, 0},
      {"two bursts passed", 0, 0, 5, true, {{0, 2}, {0.5f, 3}}, 0.6f, 5},
      {"start delay holds emission back", 10, 0.5f, 5, true, {{0, 4}}, 0.45f, 0},
      {"after the delay", 10, 0.5f, 5, true, {{0, 4}}, 1.5f, 14},
      {"a looping system fires its burst every cycle", 0, 0, 1, true, {{0, 3}}, 2.5f, 9},
      {"a single cycle fires once", 0, 0, 1, false, {{0, 3}}, 2.5f, 3},
      {"rate stops with the cycle", 10, 0, 1, false, {}, 3.0f, 10},
  };
  for (const Case& c : cases) {
    ParticleSystem* ps = System();
    ps->emission.rateOverTime = c.rate;
    ps->emission.bursts = c.bursts;
    ps->startDelay = c.delay;
    ps->duration = c.duration;
    ps->loop = c.loop;
    ps->Simulate(c.at);
    EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
  }
}

TEST_F(ParticleTest, ParticlesDieAtTheirLifetimeAndTheSystemThenStops) {
  // Three times matter here: the cycle ends at 0.2, the particles born at 0 die at 0.5, and the
  // checks fall at 0.4 and 0.6. The first check lies between the two ends, where the system no
  // longer emits but still plays.
  ParticleSystem* ps = System();
  ps->startLifetime = 0.5f;
  ps->loop = false;
  ps->duration = 0.2f;
  ps->emission.bursts = {{0, 4}};
  ps->Simulate(0.4f);
  EXPECT_EQ(ps->particleCount(), 4);
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting()) << "the one cycle is over";
  // Simulate goes on from where the last call stopped, so this reaches 0.6 seconds in total.
  ps->Simulate(0.2f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying()) << "nothing left to emit or show";
}

TEST_F(ParticleTest, MaxParticlesBoundsEmission) {
  ParticleSystem* ps = System();
  ps->maxParticles = 5;
  // Asks for ten times the limit in one burst; the surplus is dropped, not an error.
  ps->emission.bursts = {{0, 50}};
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 5);
}

TEST_F(ParticleTest, StartValuesAndMotionUnderGravity) {
  // The node sits away from the origin on each axis, so a start position that ignored it would
  // fail the x and z checks.
  ParticleSystem* ps = System();
  ps->node()->SetPosition({1, 2, 3});
  ps->shapeAngle = 0;  // straight up
  ps->startSpeed = 5;
  ps->startSize = 0.7f;
  ps->startColor = {200, 100, 50, 255};
  ps->gravityModifier = 1;
  // Emit adds the particle at once, without a rate or burst, so its age equals the time simulated
  // next.
  ps->Emit(1);
  ps->Simulate(0.5f);
  ASSERT_EQ(ps->particleCount(), 1);
  const engine::Particle& p = ps->particles().front();
  EXPECT_NEAR(p.position.x, 1, 1e-4);
  EXPECT_NEAR(p.position.z, 3, 1e-4);
  // 5 * 0.5 - 9.81 * 0.25 / 2 = 1.27 above the start; stepped motion lands a little lower.
  EXPECT_NEAR(p.position.y, 2 + 1.27f, 0.1f);
  // Velocity changes by the same amount per unit of time, so stepping adds no error and the
  // tolerance can be tight: 5 - 4.905 = 0.095. Position depends on the step size, hence the wider
  // 0.1 above.
  EXPECT_NEAR(p.velocity.y, 5 - 9.81f * 0.5f, 1e-3);
  EXPECT_FLOAT_EQ(p.size, 0.7f);
  EXPECT_EQ(p.color.r, 200);
  EXPECT_EQ(p.color.g, 100);

  // The cone follows the node: tipped onto +x, particles leave along +x.
  ParticleSystem* side = System("Side");
  // Minus 90 degrees about z turns the up axis, (0, 1, 0), into (1, 0, 0).
  side->node()->SetRotation(engine::Quat::Euler(0, 0, -90));
  side->shapeAngle = 0;
  side->Emit(1);
  side->Simulate(0.1f);
  EXPECT_GT(side->particles().front().position.x, 0.1f);
}

TEST_F(ParticleTest, PlaysOnAwakeAndRunsWithTheFrames) {
  // Made without the helper, because the helper turns `playOnAwake` off and this test relies on
  // its default.
  Node* n = Node::Create("Fountain");
  auto* ps = n->AddComponent<ParticleSystem>();
  ps->emission.rateOverTime = 30;
  // Frames drive the system here instead of Simulate: 30 a second for half a second is 15
  // particles, with one allowed either way for where the last frame falls.
  player->Step(30);  // half a second of frames
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_NEAR(ps->particleCount(), 15, 1);
  EXPECT_NEAR(ps->time(), 0.5f, 0.02f);
}

TEST_F(ParticleTest, TemplatesCarryTheSystemItsEmissionAndTheRenderersSettings) {
  auto tpl = engine::NodeTemplate::Parse(R"({"root": {"name": "Spark", "components": [
      {"type": "ParticleSystem", "fields": {"startDelay": 0.25, "startSize": 0.5, "startColor": "#ff8000",
        "emission": {"rateOverTime": 4, "bursts": [{"time": 0, "count": 6}]}}},
      {"type": "ParticleSystemRenderer", "fields": {"sortingOrder": 7, "sortingLayerName": "Foreground",
        "lightProbeUsage": "Off", "reflectionProbeUsage": "Simple"}}]}})",
                                         "spark");
  ASSERT_NE(tpl, nullptr);
  // The types are registered before Instantiate, which has to turn the type names in the template
  // into components.
  engine::RegisterParticleTemplateTypes();
  // Recording starts before Instantiate so that the failed checks below can print what was logged
  // during it.
  rendertest::LogRecorder log;
  Node* root = engine::Instantiate(*tpl);
  ASSERT_NE(root, nullptr) << log.All();
  auto* ps = root->GetComponent<ParticleSystem>();
  auto* r = root->GetComponent<engine::ParticleSystemRenderer>();
  ASSERT_NE(ps, nullptr) << log.All();
  ASSERT_NE(r, nullptr) << log.All();
  EXPECT_FLOAT_EQ(ps->startDelay, 0.25f);
  EXPECT_FLOAT_EQ(ps->emission.rateOverTime, 4);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].count, 6);
  // The middle pair of "#ff8000" is hex 80, which is 128.
  EXPECT_EQ(ps->startColor.g, 128);
  EXPECT_EQ(r->sortingOrder, 7);
  EXPECT_EQ(r->sortingLayerName, "Foreground");
  // The names in the template arrive as enum values, which shows that strings are mapped and not
  // just stored.
  EXPECT_EQ(r->lightProbeUsage, engine::LightProbeUsage::Off);
  EXPECT_EQ(r->reflectionProbeUsage, engine::ReflectionProbeUsage::Simple);
}

TEST_F(ParticleTest, DrawsFacingTheCameraAndSortsByOrderAmongMeshes) {
  Node* cam = Node::Create("Main Camera");
  // The camera is at z -5, so the card at z -1 is nearer to it than a particle at z 0. Depth alone
  // would put the card in front each time.
  cam->SetPosition({0, 0, -5});
  auto* camera = cam->AddComponent<engine::Camera>();
  camera->backgroundColor = {20, 24, 40, 255};
  // A blue card in front of the particles, in the same render queue.
  Node* card = Node::Create("Card");
  // With a width of 1.2 around x 0.8, the card covers x 0.2 to 1.4.
  card->SetPosition({0.8f, 0, -1});
  auto* cardRenderer = card->AddComponent<engine::MeshRenderer>();
  cardRenderer->mesh = engine::Mesh::CreateQuad(1.2f, 1.2f);
  cardRenderer->material = std::make_shared<engine::Material>("UI/Default");
  cardRenderer->material->SetColor({0.2f, 0.4f, 0.9f, 1});

  // One large orange particle straddling the card's left edge.
  ParticleSystem* ps = System("Glow");
  auto* renderer = ps->node()->AddComponent<engine::ParticleSystemRenderer>();
  ps->shapeAngle = 0;
  // No speed and a lifetime of 100 keep the particle where it was emitted while both orders are
  // rendered.
  ps->startSpeed = 0;
  ps->startSize = 1.6f;
  ps->startColor = {255, 150, 40, 255};
  ps->Emit(1);
  // The point lies on the card's plane, 0.15 inside its left edge, where the particle's disc
  // overlaps it.
  const engine::Vec3 probe = camera->WorldToScreenPoint({0.35f, 0, -1});
  const struct {
    int order;
    bool particleOnTop;
  } cases[] = {{5, true}, {-5, false}};
  for (const auto& c : cases) {
    // The sorting order is the one thing changed between the two renders, so a different pixel can
    // be put down to it.
    renderer->sortingOrder = c.order;
    auto frame = RenderFrame();
    const engine::Rgba32 px = frame->GetPixel(static_cast<int>(probe.x), static_cast<int>(probe.y));
    // Orange has far more red than blue and the card far more blue than red, so comparing the
    // channels tells which is on top without fixing exact blended values.
    EXPECT_EQ(px.r > px.b, c.particleOnTop) << "order " << c.order << ": pixel " << int(px.r) << "," << int(px.g)
                                            << "," << int(px.b);
  }

  // A fountain as a player sees it: soft discs rising, falling back and
  // fading; the glow drawn over the card again.
  renderer->sortingOrder = 5;
  ParticleSystem* burst = System("Fountain");
  burst->node()->AddComponent<engine::ParticleSystemRenderer>()->sortingOrder = 5;
  burst->node()->SetPosition({-0.8f, -1.2f, 0});
  burst->shapeAngle = 35;
  burst->startSpeed = 2.5f;
  burst->startSize = 0.35f;
  burst->startLifetime = 1.2f;
  burst->gravityModifier = 0.3f;
  burst->startColor = {255, 220, 90, 255};
  burst->emission.rateOverTime = 30;
  // Runs longer than the lifetime of 1.2 seconds, so the picture holds particles of each age: 30 a
  // second * 1.2 gives about 36 alive.
  burst->Simulate(1.5f);
  EXPECT_TRUE(rendertest::MatchesGolden(*RenderFrame(), "particles_fountain_over_card"));
}

}  // namespace

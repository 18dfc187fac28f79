// Physics step with notices: 1,000 spheres resting on a ground box, each with
// the contact relays attached (enter and exit callbacks set, as a script
// listening for bumps would), one fixed step of our world (sync, Bullet's
// step, write-back, pair tracking and delivery of 1,000 stays), against
// Bullet's own step of the same world built directly, without notices.
#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/player.h"
#include "scene/relays.h"
#include "support/bench_report.h"

using namespace engine;

namespace {

constexpr int kSide = 32;           // 32 x 32 = 1,024 positions, the first 1,000 used
constexpr int kBodies = 1000;
constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 300;   // long enough for every body to come to rest

Vec3 Spot(int i) { return {static_cast<float>(i % kSide) * 1.5f - 24, 0.5f, static_cast<float>(i / kSide) * 1.5f - 24}; }

struct OurScene {
  std::unique_ptr<Player> player;
  long long bumps = 0;
  OurScene() {
    PlayerOptions o;
    o.width = 64;
    o.height = 64;
    o.folders.persistent = "/tmp/bc-bench-physics";
    player = std::make_unique<Player>(o);
    Node* ground = Node::Create("Ground");
    // Centre at -0.5 with a height of 1 puts the top face at y = 0, where the balls start out
    // resting.
    ground->SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {60, 1, 60};
    box->Refresh();
    for (int i = 0; i < kBodies; ++i) {
      Node* n = Node::Create("Ball");
      n->SetPosition(Spot(i));
      n->AddComponent<Rigidbody>();
      n->AddComponent<SphereCollider>();
      auto* view = n->AddComponent<MonoColliderView>();
      // Both callbacks capture this, so the scene must stay at one address while the relays live.
      // Enter adds and exit subtracts, leaving the net count of open contacts.
      view->OnEnterAction = [this](std::shared_ptr<Collision>) { ++bumps; };
      view->OnExitAction = [this](std::shared_ptr<Collision>) { --bumps; };
      n->AddComponent<MonoColliderStayView>();  // attached, no script listening
    }
    // 300 steps of 0.02 s are 6 s of simulated time, spent here so that the timed loop starts from
    // a settled scene.
    for (int i = 0; i < kSettleSteps; ++i) player->physics().Step(kStep);
  }
};

// Bullet keeps raw pointers to these parts, so declaration order matters: the world comes after
// what it is built from, and the bodies after the shapes and motion states they use.
struct BulletScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet takes half extents: this is the same 60 x 1 x 60 box as in OurScene.
  btBoxShape groundShape{btVector3(30, 0.5f, 30)};
  btSphereShape ballShape{0.5f};
  btCollisionObject ground;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  BulletScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&ground);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < kBodies; ++i) {
      const Vec3 p = Spot(i);
      motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z))));
      btRigidBody::btRigidBodyConstructionInfo info(1, motions.back().get(), &ballShape, inertia);
      info.m_angularDamping = 0.05f;
      bodies.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(bodies.back().get());
    }
    // Zero substeps makes Bullet advance by exactly kStep in one step, instead of splitting time
    // into its default 1/60 s pieces.
    for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(kStep, 0);
  }
  // Runs before any member is destroyed, so the world lets go of the bodies while both still
  // exist.
  ~BulletScene() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
    world.removeCollisionObject(&ground);
  }
};

void BM_OurStepWithNotices(benchmark::State& state) {
  OurScene scene;
  for (auto _ : state) scene.player->physics().Step(kStep);
  state.counters["touching"] = static_cast<double>(scene.player->physics().touchingPairCount());
  int awake = 0;
  // The ground is a root too but has no Rigidbody, hence the null test.
  for (size_t i = 0; i < scene.player->world().rootCount(); ++i)
    if (auto* rb = scene.player->world().GetRoot(i)->GetComponent<Rigidbody>(); rb && !rb->IsSleeping()) ++awake;
  state.counters["awake"] = awake;
}
BENCHMARK(BM_OurStepWithNotices)->Unit(benchmark::kMicrosecond);

void BM_BulletStep(benchmark::State& state) {
  BulletScene scene;
  for (auto _ : state) scene.world.stepSimulation(kStep, 0);
  state.counters["manifolds"] = scene.dispatcher.getNumManifolds();
  int awake = 0;
  for (auto& b : scene.bodies) awake += b->isActive();
  state.counters["awake"] = awake;
}
BENCHMARK(BM_BulletStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TimeCollector c = bench_support::RunAll(argc, argv);
  const double ours = c.Ns("BM_OurStepWithNotices"), bullet = c.Ns("BM_BulletStep");
  // 900 ns against 750 ns would print 1.2, within the limit.
  bench_support::PrintFigure("physics_step_1000_resting_with_relays", bullet > 0 ? ours / bullet : 0, "<=1.5");
  benchmark::Shutdown();
  return 0;
}

// Navigation benchmark: 200 agents walking across a 60 x 60 square between
// far corners. Measured: one frame of our navigation update (parameters,
// Detour's crowd step, and moving and turning the agents' nodes), against
// Detour's own crowd update of the same agents on the same mesh in the same
// run. Target: at most 1.3 times Detour's cost. Also counts what a frame of
// walking allocates (target: nothing).
//
// The two crowds step in turns, frame by frame, over the same 300 frames of
// a fresh scene in every repetition: timed apart, each walked for as many
// frames as the library chose, so one side's agents had arrived (and cost
// less) while the other's were still under way, and runs differed by 20 %.
#include <DetourCrowd.h>
#include <benchmark/benchmark.h>

#include <random>

#include "engine/navigation/nav_mesh_data.h"
#include "engine/navigation/navigation.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "support/alloc_counter.h"
#include "support/bench_report.h"

using namespace engine;

namespace {

constexpr int kAgents = 200;
constexpr float kDt = 1.0f / 60;

struct Scene {
  PlayerOptions options() {
    PlayerOptions o;
    o.width = 64;
    o.height = 64;
    return o;
  }
  Player player{options()};
  NavMeshSurface* surface = nullptr;
  std::vector<NavMeshAgent*> agents;
  std::vector<Vec3> targets;
  dtCrowd* raw = dtAllocCrowd();

  Scene() {
    Node* level = Node::Create("Level");
    Node* ground = Node::Create("Ground", level);
    ground->AddComponent<MeshFilter>()->mesh = Mesh::CreatePlane(60, 60, 30);
    ground->AddComponent<MeshRenderer>();
    surface = level->AddComponent<NavMeshSurface>();
    surface->buildOnStart = false;
    surface->settings.cellSize = 0.3f;
    surface->settings.maxAgents = kAgents;
    surface->BuildNavMesh();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-28, 28);
    raw->init(kAgents, 2, surface->data()->nav);
    for (int q = 0; q < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++q)
      raw->setObstacleAvoidanceParams(q, surface->data()->crowd->getObstacleAvoidanceParams(q));
    for (int i = 0; i < kAgents; ++i) {
      Node* n = Node::Create("Agent");
      const Vec3 at{pos(rng), 0, pos(rng)}, to{-at.x, 0, -at.z};
      n->SetPosition(at);
      auto* a = n->AddComponent<NavMeshAgent>();
      agents.push_back(a);
      a->SetDestination(to);
      targets.push_back(to);
    }
    // Detour alone: the same agents, parameters and targets.
    const float extents[3] = {2, 4, 2};
    for (int i = 0; i < kAgents; ++i) {
      const dtCrowdAgent* ours = surface->data()->crowd->getAgent(i);
      const int slot = raw->addAgent(ours->npos, &ours->params);
      dtPolyRef ref = 0;
      float nearest[3];
      surface->data()->query->findNearestPoly(&targets[static_cast<size_t>(i)].x, extents, &surface->data()->filter,
                                              &ref, nearest);
      raw->requestMoveTarget(slot, ref, nearest);
    }
    // One real frame sets the frame time the update reads; then a few more
    // so both crowds have planned and are walking.
    player.Step(1);
    raw->update(kDt, nullptr);
    for (int f = 0; f < 10; ++f) {
      surface->Update();
      raw->update(kDt, nullptr);
    }
  }
  ~Scene() { dtFreeCrowd(raw); }
};

// Ours against Detour's, one ratio per repetition.
std::vector<double> g_ratios;

void BM_NavigationUpdateInTurnsWithDetour(benchmark::State& state) {
  Scene s;  // fresh, so every repetition times the same frames of the walk
  bench_support::TimeInTurns(
      state, g_ratios,
      [&] {
        s.surface->Update();
        return true;
      },
      [&] {
        s.raw->update(kDt, nullptr);
        return true;
      });
}
BENCHMARK(BM_NavigationUpdateInTurnsWithDetour)->Iterations(300)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::RunAll(argc, argv);
  if (g_ratios.empty()) return 1;
  bench_support::PrintFigure("navigation_update_200_agents", bench_support::Median(g_ratios), "<=1.3");
  // What a frame of walking allocates, over 60 frames.
  Scene s;
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  for (int f = 0; f < 60; ++f) s.surface->Update();
  bench_support::g_counting = false;
  std::printf("navigation: %lld allocations in 60 frames of %d walking agents\n",
              static_cast<long long>(bench_support::g_allocations.load()), kAgents);
  return 0;
}

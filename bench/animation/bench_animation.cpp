// Animation update: 500 nodes, each with an Animator playing one looping clip
// of three position curves, advanced one frame, against evaluating the same
// curves at the same times and writing the same positions in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/bench_report.h"

using namespace engine;

namespace {

constexpr int kNodes = 500;
constexpr float kFrame = 1.0f / 60.0f;

// Keys are time and value pairs. Every curve has the same value at 0 and at 2, so the loop wraps
// without a jump.
constexpr const char* kClip = R"({"length": 2, "loop": true, "curves": [
  {"property": "localPosition.x", "keys": [[0, 0], [0.5, 1], [1, 0], [1.5, -1], [2, 0]]},
  {"property": "localPosition.y", "keys": [[0, 0], [1, 0.5], [2, 0]]},
  {"property": "localPosition.z", "keys": [[0, 0], [0.7, 0.3], [1.3, -0.3], [2, 0]]}]})";

// Each benchmark builds its own scene before its timed loop, so setup is not measured. The node
// and animator pointers are not owned here.
struct Scene {
  std::unique_ptr<Player> player;
  std::shared_ptr<AnimationClip> clip = AnimationClip::Parse(kClip, "sway");
  std::vector<Animator*> animators;
  std::vector<Node*> nodes;
  Scene() {
    PlayerOptions o;
    o.width = 64;
    o.height = 64;
    o.folders.persistent = "/tmp/bc-bench-animation";
    player = std::make_unique<Player>(o);
    // The loader ignores the requested name and returns the clip parsed above, so no file is read
    // and all animators share one controller.
    auto controller = AnimatorController::Parse(R"({"states": [{"name": "Sway", "clip": "sway"}]})", "sway",
                                                [this](const std::string&) { return clip; });
    for (int i = 0; i < kNodes; ++i) {
      Node* n = Node::Create("Dancer");
      nodes.push_back(n);
      Animator* a = n->AddComponent<Animator>();
      a->SetController(controller);
      animators.push_back(a);
    }
  }
};

void BM_Animators(benchmark::State& state) {
  Scene s;
  for (auto _ : state)
    for (Animator* a : s.animators) a->Advance(kFrame);
}
BENCHMARK(BM_Animators)->Unit(benchmark::kMicrosecond);

void BM_PlainCurves(benchmark::State& state) {
  Scene s;
  // One clock per node, kept in double and wrapped at the clip's length of 2 seconds: after 121
  // frames, about 2.017 becomes 0.017.
  std::vector<double> times(kNodes, 0.0);
  const auto& curves = s.clip->curves;
  for (auto _ : state) {
    for (size_t i = 0; i < s.nodes.size(); ++i) {
      times[i] += kFrame;
      const float t = static_cast<float>(std::fmod(times[i], 2.0));
      // Indices 0, 1 and 2 stand for x, y and z, so the order of the curves in kClip matters.
      s.nodes[i]->SetLocalPosition({curves[0].curve.Evaluate(t), curves[1].curve.Evaluate(t), curves[2].curve.Evaluate(t)});
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCurves)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_support::TimeCollector c = bench_support::RunAll(argc, argv);
  const double ours = c.Ns("BM_Animators"), plain = c.Ns("BM_PlainCurves");
  // The figure is animator time over plain time, so 300 against 200 gives 1.5 and meets the limit;
  // a plain time of zero gives 0 instead of a division by zero.
  bench_support::PrintFigure("animation_500_animators_per_frame", plain > 0 ? ours / plain : 0, "<=2");
  benchmark::Shutdown();
  return 0;
}

// Audio benchmark: 32 looping sources for one second of audio. Measured: the
// CPU time of SDL's audio thread per second of mixed audio with the sources
// playing through our layer (spatial sources around the listener, so each
// channel is panned, plus their per-frame LateUpdate on the main thread),
// against SDL_mixer playing the same clips on 32 channels without our
// layer, at the volumes and balances our layer set, in the same run.
// Target: at most 1.2 times SDL_mixer alone.
//
// The mixer runs on SDL's dummy driver at the real pace, so this takes a
// few seconds of wall time; the audio thread's CPU clock is read inside the
// mixer's post-mix callback, on that thread.
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/node.h"
#include "engine/player.h"
#include "support/bench_report.h"

using namespace engine;

namespace {

constexpr int kSources = 32;

// CPU nanoseconds of the audio thread and samples mixed, from the post-mix callback.
std::atomic<long long> g_cpu{0}, g_samples{0};

long long ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// CPU time per second of audio of the audio thread, plus that of `frame`,
// which runs every 1/60 s for `seconds` on this thread.
template <class Frame>
double CpuPerAudioSecond(double seconds, Frame frame) {
  const AudioFormat f = AudioDevice::format();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the new mix settle
  const long long cpu0 = g_cpu, samples0 = g_samples;
  long long frameCpu = 0;  // the main thread's share
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const long long before = ThreadCpuNs();
    frame();
    frameCpu += ThreadCpuNs() - before;
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  const double audioSeconds = static_cast<double>(g_samples - samples0) / f.channels / f.frequency;
  return audioSeconds > 0 ? static_cast<double>(g_cpu - cpu0 + frameCpu) / audioSeconds : 0;
}

}  // namespace

int main() {
  PlayerOptions options;
  options.width = 64;
  options.height = 64;
  Player player(options);
  if (!AudioDevice::Open()) return 1;
  AudioDevice::AddCapture([](const int16_t*, int count) {
    g_cpu = ThreadCpuNs();
    g_samples += count;
  });
  const AudioFormat f = AudioDevice::format();
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (int i = 0; i < kSources; ++i) {
    std::vector<int16_t> samples(static_cast<size_t>(f.frequency * f.channels));
    for (size_t s = 0; s < samples.size(); ++s)
      samples[s] = static_cast<int16_t>(800 * std::sin(static_cast<double>(s / 2) * (0.01 + 0.001 * i)));
    clips.push_back(AudioClip::FromSamples("tone", std::move(samples)));
  }

  // Through our layer: spatial sources in a ring around the listener.
  Node::Create("Listener")->AddComponent<AudioListener>();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < kSources; ++i) {
    Node* n = Node::Create("Source");
    const double a = 6.2831853 * i / kSources;
    n->SetPosition({static_cast<float>(5 * std::cos(a)), 0, static_cast<float>(5 * std::sin(a))});
    auto* s = n->AddComponent<AudioSource>();
    s->clip = clips[static_cast<size_t>(i)];
    s->loop = true;
    s->spatialBlend = 1;
    s->Play();
    sources.push_back(s);
  }
  const double ours = CpuPerAudioSecond(1.5, [&] {
    for (AudioSource* s : sources) s->LateUpdate();
  });
  for (AudioSource* s : sources) s->Stop();

  // SDL_mixer alone: the same clips on 32 channels, each at the volume and
  // balance our layer gave its source, so SDL_mixer's own panning effect runs
  // on both sides (it is SDL_mixer's work, not ours).
  for (int i = 0; i < kSources; ++i) {
    const AudioSource& s = *sources[static_cast<size_t>(i)];
    Mix_PlayChannel(i, clips[static_cast<size_t>(i)]->ChunkAt(1), -1);
    Mix_Volume(i, static_cast<int>(std::lround(s.effectiveVolume() * MIX_MAX_VOLUME)));
    Mix_SetPanning(i, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - s.pan()))),
                   static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + s.pan()))));
  }
  const double alone = CpuPerAudioSecond(1.5, [] {});
  Mix_HaltChannel(-1);
  std::printf("audio: %.2f ms of mixing CPU per second of audio through our layer, %.2f ms with SDL_mixer alone\n",
              ours / 1e6, alone / 1e6);
  if (alone <= 0 || ours <= 0) return 1;
  bench_support::PrintFigure("audio_mix_32_sources", ours / alone, "<=1.2");
  return 0;
}

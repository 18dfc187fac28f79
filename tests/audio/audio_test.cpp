// Audio through the real mixer on SDL's dummy driver: what the listener
// hears is read from the mixed output, not assumed from our own numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/node.h"
#include "shell/platform_assets.h"
#include "support/alloc_counter.h"
#include "support/log_capture.h"
#include "support/test_player.h"

using namespace engine;

namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
  const char* root = std::getenv("BC_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/tests/audio/fixtures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A constant level at `amplitude` of full scale, in the output format: its
// peak is its level, and levels of sounds played together add up exactly.
std::shared_ptr<AudioClip> Tone(float seconds, float amplitude) {
  const AudioFormat f = AudioDevice::format();
  const int frames = static_cast<int>(seconds * static_cast<float>(f.frequency));
  std::vector<int16_t> samples(static_cast<size_t>(frames * f.channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < f.channels; ++c)
      samples[static_cast<size_t>(i * f.channels + c)] =
          static_cast<int16_t>(amplitude * 32767);
  return AudioClip::FromSamples("tone", std::move(samples));
}

// The loudest left and right samples of each mixed buffer, as the mixer hands them out.
class MixCapture {
 public:
  MixCapture() {
    id_ = AudioDevice::AddCapture([this](const int16_t* s, int count) {
      int left = 0, right = 0;
      for (int i = 0; i + 1 < count; i += 2) {
        left = std::max(left, std::abs(static_cast<int>(s[i])));
        right = std::max(right, std::abs(static_cast<int>(s[i + 1])));
      }
      std::lock_guard<std::mutex> g(lock_);
      blocks_.push_back({left / 32767.0f, right / 32767.0f});
      changed_.notify_all();
    });
  }
  ~MixCapture() { AudioDevice::RemoveCapture(id_); }

  struct Peak {
    float left, right;
  };
  // The peaks of the next `settle` + 1 buffers mixed from now (the first
  // `settle` may still hold what was mixed before the change), the last one
  // returned. The dummy driver mixes at the real pace, about 23 ms a buffer.
  Peak Next(int settle = 2) {
    std::unique_lock<std::mutex> g(lock_);
    const size_t want = blocks_.size() + static_cast<size_t>(settle) + 1;
    const bool got = changed_.wait_for(g, std::chrono::seconds(5), [&] { return blocks_.size() >= want; });
    EXPECT_TRUE(got) << "the mixer stopped delivering buffers";
    return got ? blocks_.back() : Peak{-1, -1};
  }

 private:
  int id_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Peak> blocks_;
};

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() {
    listenerNode = Node::Create("Listener");
    listenerNode->AddComponent<AudioListener>();
    sourceNode = Node::Create("Source");
    source = sourceNode->AddComponent<AudioSource>();
    EXPECT_TRUE(AudioDevice::Open());
    source->clip = Tone(2, 0.5f);
  }
  ~AudioTest() override { source->Stop(); }

  testing_support::TestPlayer player;
  Node* listenerNode;
  Node* sourceNode;
  AudioSource* source;
};

TEST_F(AudioTest, HeadlessRunsMixIntoTheDummyDriver) {
  EXPECT_EQ(AudioDevice::driverName(), "dummy");
  EXPECT_GT(AudioDevice::format().frequency, 0);
}

struct LevelCase {
  const char* what;
  float volume;
  float spatialBlend;
  Vec3 position;
  float left, right;  // expected peaks
};

// The tone is at half scale. Logarithmic roll-off from minDistance 1: at 4
// units a quarter is left; beyond maxDistance nothing louder than there.
const LevelCase kLevels[] = {
    {"2D, full volume", 1, 0, {0, 0, 0}, 0.5f, 0.5f},
    {"2D, half volume", 0.5f, 0, {0, 0, 0}, 0.25f, 0.25f},
    {"2D ignores distance", 1, 0, {40, 0, 0}, 0.5f, 0.5f},
    {"3D ahead at 4 units: a quarter, centred", 1, 1, {0, 0, 4}, 0.125f, 0.125f},
    {"3D to the right: the left side falls silent", 1, 1, {4, 0, 0}, 0.0f, 0.125f},
    {"half 3D at 4 units: half kept plus a quarter of the rest", 1, 0.5f, {0, 0, 4}, 0.3125f, 0.3125f},
};

TEST_F(AudioTest, TheMixFollowsVolumeDistanceAndDirection) {
  MixCapture capture;
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.what);
    source->volume = c.volume;
    source->spatialBlend = c.spatialBlend;
    sourceNode->SetPosition(c.position);
    if (!source->isPlaying()) ASSERT_TRUE(source->Play());
    player->Step(1);  // LateUpdate hands the new values to the mixer
    const MixCapture::Peak p = capture.Next();
    EXPECT_NEAR(p.left, c.left, 0.02f);
    EXPECT_NEAR(p.right, c.right, 0.02f);
  }
}

TEST_F(AudioTest, StopPauseAndTheEndOfAClipSilenceTheMix) {
  MixCapture capture;
  ASSERT_TRUE(source->Play());
  EXPECT_NEAR(capture.Next().left, 0.5f, 0.02f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(capture.Next().left, 0) << "paused";
  source->UnPause();
  EXPECT_NEAR(capture.Next().left, 0.5f, 0.02f) << "resumed";
  source->Stop();
  EXPECT_EQ(capture.Next().left, 0) << "stopped";

  source->clip = Tone(0.05f, 0.5f);
  ASSERT_TRUE(source->Play());
  capture.Next(6);  // well past the 50 ms clip
  EXPECT_EQ(capture.Next().left, 0) << "a clip that is not looped ends";
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  ASSERT_TRUE(source->Play());
  capture.Next(6);
  EXPECT_NEAR(capture.Next().left, 0.5f, 0.02f) << "a looped clip goes on";
}

TEST_F(AudioTest, OneShotsMixOverTheSourceAndTheMasterVolumeScalesAll) {
  MixCapture capture;
  source->volume = 0.4f;
  ASSERT_TRUE(source->Play());
  source->PlayOneShot(Tone(1, 0.5f), 0.6f);
  // A one-shot plays at the source's volume times its scale.
  EXPECT_NEAR(capture.Next().left, 0.5f * 0.4f + 0.5f * 0.4f * 0.6f, 0.02f) << "both sound at once";
  AudioMaster::volume = 0.5f;
  player->Step(1);
  EXPECT_NEAR(capture.Next().left, 0.16f, 0.02f);
  AudioMaster::volume = 1;
}

TEST_F(AudioTest, APlayingSoundAllocatesNothingPerFrame) {
  source->spatialBlend = 1;
  source->loop = true;
  ASSERT_TRUE(source->Play());
  source->LateUpdate();  // the first mix values
  bench_support::g_allocations = 0;
  bench_support::g_counting = true;
  for (int frame = 0; frame < 60; ++frame) {
    sourceNode->SetPosition({static_cast<float>(frame) * 0.1f, 0, 2});  // moving: new volume and panning each frame
    source->LateUpdate();
  }
  bench_support::g_counting = false;
  EXPECT_EQ(bench_support::g_allocations.load(), 0);
}

TEST(AudioClips, DecodeWavAndOggAndRefuseOtherBytes) {
  testing_support::TestPlayer player;
  testing_support::LogCapture quiet;
  ASSERT_TRUE(AudioDevice::Open());
  auto ogg = AudioClip::FromBytes("tone.ogg", Fixture("tone.ogg"));
  ASSERT_TRUE(ogg);
  EXPECT_NEAR(ogg->length(), 0.3f, 0.02f) << "decoded and converted to the output rate";

  // A WAV of 0.1 s at 8 kHz, mono, 16-bit: a header then silence.
  std::vector<uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1,   0,   1,   0,   0x40, 0x1f, 0, 0, 0x80, 0x3e, 0, 0, 2, 0, 16, 0,
                              'd', 'a', 't', 'a', 0x40, 0x06, 0, 0};
  wav.resize(wav.size() + 1600, 0);
  const uint32_t riff = static_cast<uint32_t>(wav.size() - 8);
  for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  auto clip = AudioClip::FromBytes("step.wav", wav);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 0.1f, 0.01f);

  struct Bad {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const std::vector<uint8_t> whole = Fixture("tone.ogg");
  const Bad bad[] = {{"text", {'h', 'e', 'l', 'l', 'o'}, "not a WAV or OGG clip"},
                     {"nothing", {}, "no bytes"},
                     {"a cut OGG", std::vector<uint8_t>(whole.begin(), whole.begin() + 40),
                      "not a WAV or OGG clip"}};
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromBytes("bad", b.bytes, &error)) << b.what;
    EXPECT_NE(error.find(b.error), std::string::npos) << b.what << ": " << error;
    EXPECT_NE(error.find("'bad'"), std::string::npos) << "names the clip: " << error;
  }
  const size_t limit = AudioClip::maxBytes;
  AudioClip::maxBytes = 100;
  std::string error;
  EXPECT_FALSE(AudioClip::FromBytes("big", wav, &error));
  EXPECT_NE(error.find("limit"), std::string::npos) << error;
  AudioClip::maxBytes = limit;
}

TEST(AudioClips, BundleEntriesLoadAsClipsByTypeOrExtension) {
  testing_support::TestPlayer player;
  testing_support::LogCapture quiet;
  RegisterPlatformAssetLoaders();
  const std::vector<uint8_t> ogg = Fixture("tone.ogg");
  const std::string bytes(ogg.begin(), ogg.end());
  auto byType = std::dynamic_pointer_cast<AudioClipAsset>(vesk::AssetLoaders::Make("hit", "AudioClip", bytes));
  ASSERT_TRUE(byType && byType->clip);
  auto byExtension = std::dynamic_pointer_cast<AudioClipAsset>(vesk::AssetLoaders::Make("sfx/hit.ogg", "", bytes));
  ASSERT_TRUE(byExtension && byExtension->clip);
  EXPECT_FALSE(vesk::AssetLoaders::Make("notes", "AudioClip", "not audio")) << "text is no clip";
}

}  // namespace

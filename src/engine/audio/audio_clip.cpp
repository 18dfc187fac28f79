/*
 * Builds mixer chunks from encoded bytes or ready samples, and makes one resampled copy for
 * playback at another speed. Both factory functions open the output first, because channel count,
 * frame count and length are all worked out from the device's format. Chunks built from raw
 * samples point into the clip's own vectors, so teardown has an order: halt the channels, free the
 * chunks, then let the vectors go.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/audio/audio_device.h"
#include "engine/log.h"

namespace engine {
namespace {

// The mixer keeps the pointer and copies nothing, so `samples` must not be resized or freed while
// the chunk is in use. The length is in bytes: 4 values make 8.
Mix_Chunk* WrapSamples(std::vector<int16_t>& samples) {
  return Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()), static_cast<Uint32>(samples.size() * 2));
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromBytes(const std::string& name, const std::vector<uint8_t>& bytes,
                                                std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    const std::string text = "audio clip '" + name + "': " + why;
    platform_log::Write(LogLevel::Error, text);
    if (error) *error = text;
    return nullptr;
  };
  if (bytes.size() > maxBytes)
    return fail(std::to_string(bytes.size()) + " bytes is more than the limit of " + std::to_string(maxBytes));
  if (bytes.empty()) return fail("no bytes");
  // Decoding converts to the output's format, so the output must be open before it.
  if (!AudioDevice::Open()) return fail("no audio output is open");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // Closed here: the mixer leaves it open on some failures even when asked to close it.
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!chunk) return fail(std::string("not a WAV or OGG clip (") + Mix_GetError() + ")");
  if (chunk->alen == 0) {
    // A cut file can decode its header and no sound.
    Mix_FreeChunk(chunk);
    return fail("not a WAV or OGG clip (it holds no samples)");
  }
  std::shared_ptr<AudioClip> clip(new AudioClip);
  clip->name = name;
  clip->chunk_ = chunk;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(const std::string& name, std::vector<int16_t> interleaved) {
  if (!AudioDevice::Open() || interleaved.empty()) return nullptr;
  std::shared_ptr<AudioClip> clip(new AudioClip);
  clip->name = name;
  clip->owned_ = std::move(interleaved);
  clip->chunk_ = WrapSamples(clip->owned_);
  return clip->chunk_ ? clip : nullptr;
}

AudioClip::~AudioClip() {
  // A chunk must not be freed while a channel plays it.
  for (int c = 0; c < AudioDevice::mixChannels(); ++c) {
    Mix_Chunk* playing = Mix_GetChunk(c);
    if (Mix_Playing(c) && (playing == chunk_ || (pitched_ && playing == pitched_))) Mix_HaltChannel(c);
  }
  if (pitched_) Mix_FreeChunk(pitched_);
  if (chunk_) Mix_FreeChunk(chunk_);
}

int AudioClip::channels() const { return AudioDevice::format().channels; }
int AudioClip::frequency() const { return AudioDevice::format().frequency; }

int AudioClip::samples() const {
  const int ch = channels();
  // Bytes to values to frames: in stereo, 176400 bytes are 88200 values, or 44100 frames.
  return chunk_ && ch > 0 ? static_cast<int>(chunk_->alen / 2 / static_cast<Uint32>(ch)) : 0;
}

float AudioClip::length() const {
  const int f = frequency();
  return f > 0 ? static_cast<float>(samples()) / static_cast<float>(f) : 0.0f;
}

Mix_Chunk* AudioClip::ChunkAt(float pitch) {
  // Zero, negative and NaN pitches fail the first test and play the clip unchanged.
  if (!(pitch > 0) || std::fabs(pitch - 1.0f) < 1e-3f) return chunk_;
  if (pitched_ && pitchedAt_ == pitch) return pitched_;
  if (pitched_) {
    // Sources playing the clip at the old pitch share this copy, so they are stopped before its
    // samples are overwritten.
    for (int c = 0; c < AudioDevice::mixChannels(); ++c)
      if (Mix_Playing(c) && Mix_GetChunk(c) == pitched_) Mix_HaltChannel(c);
    Mix_FreeChunk(pitched_);
    pitched_ = nullptr;
  }
  // Linear resampling: the clip read `pitch` times as fast.
  const int ch = channels();
  const int frames = samples();
  const auto* in = reinterpret_cast<const int16_t*>(chunk_->abuf);
  // At pitch 2, 1000 frames become 500 and output frame 3 reads input frame 6. At 0.5 they become
  // 2000 and output frame 3 blends frames 1 and 2 equally.
  const int outFrames = std::max(1, static_cast<int>(static_cast<float>(frames) / pitch));
  pitchedSamples_.assign(static_cast<size_t>(outFrames) * static_cast<size_t>(ch), 0);
  for (int f = 0; f < outFrames; ++f) {
    const float src = static_cast<float>(f) * pitch;
    const int i = static_cast<int>(src);
    const float t = src - static_cast<float>(i);
    for (int c = 0; c < ch; ++c) {
      // The last frame stands in for its missing neighbour: with 1000 frames at pitch 0.5, output
      // frame 1999 reads 999.5, and index 1000 clamps to 999.
      const int a = in[std::min(i, frames - 1) * ch + c], b = in[std::min(i + 1, frames - 1) * ch + c];
      pitchedSamples_[static_cast<size_t>(f * ch + c)] = static_cast<int16_t>(a + (b - a) * t);
    }
  }
  pitched_ = WrapSamples(pitchedSamples_);
  pitchedAt_ = pitch;
  return pitched_;
}

}  // namespace engine

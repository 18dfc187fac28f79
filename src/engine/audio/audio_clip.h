#pragma once
// A sound held in memory, decoded from WAV or OGG Vorbis bytes into the
// mixer's output format.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class AudioClip {
 public:
  // Largest encoded clip accepted, in bytes (a setting: AudioClip::maxBytes).
  static inline size_t maxBytes = 32u << 20;

  // Decodes the bytes; null and `error` set when they are not a WAV or OGG
  // clip, are larger than maxBytes, or no audio output can be opened.
  static std::shared_ptr<AudioClip> FromBytes(const std::string& name, const std::vector<uint8_t>& bytes,
                                              std::string* error = nullptr);
  // A clip of signed 16-bit samples in the output's format (tests, tones).
  static std::shared_ptr<AudioClip> FromSamples(const std::string& name, std::vector<int16_t> interleaved);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  std::string name;
  float length() const;   // seconds
  int samples() const;    // sample frames
  int channels() const;
  int frequency() const;

  // The chunk the mixer plays at `pitch` (1: the clip itself). Other pitches
  // are resampled once and kept until the next pitch is asked for.
  Mix_Chunk* ChunkAt(float pitch);

 private:
  AudioClip() = default;
  Mix_Chunk* chunk_ = nullptr;
  std::vector<int16_t> owned_;   // samples of FromSamples clips
  float pitchedAt_ = 0;
  std::vector<int16_t> pitchedSamples_;
  Mix_Chunk* pitched_ = nullptr;
};

}  // namespace engine

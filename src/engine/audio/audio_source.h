#pragma once
// Plays a clip on one mixer channel. Each frame (LateUpdate) the source sets
// its channel's volume and panning from its own volume, the master volume and,
// by spatialBlend, its distance and direction to the listener; values only go
// to the mixer when they change, so a playing sound costs no allocation.
#include <memory>

#include "engine/component.h"

namespace engine {

class AudioClip;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1 };

class AudioSource final : public Behaviour {
 public:
  const char* TypeName() const override { return "AudioSource"; }
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1;        // 0..1
  float pitch = 1;         // playback speed (and so the pitch); applies at Play
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float spatialBlend = 0;  // 0: heard everywhere the same; 1: fully by distance to the listener
  float minDistance = 1;   // full volume up to here
  float maxDistance = 500; // silent (linear) or no quieter (logarithmic) beyond here
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;

  // Starts the clip from its beginning (stopping what this source played).
  // False, with a log line, when there is no clip or no free mixer channel.
  bool Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays a clip once on another channel, at volume * volumeScale, leaving
  // the source's own clip alone.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
  bool isPlaying() const;
  bool isPaused() const { return paused_; }

  // The gain the mixer applies, 0..1, and the left/right balance (-1..1), as
  // of the last frame.
  float effectiveVolume() const { return gain_; }
  float pan() const { return pan_; }
  // Distance attenuation between minDistance and maxDistance.
  float Attenuation(float distance) const;

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void ApplyMix(int channel, float scale);
  int channel_ = -1;
  const void* chunk_ = nullptr;  // what channel_ was started with, to notice it was reused
  std::shared_ptr<AudioClip> playing_;  // kept alive while the mixer reads it
  bool paused_ = false;
  float gain_ = 0, pan_ = 0;
  int sentVolume_ = -1, sentLeft_ = -1, sentRight_ = -1;
  struct OneShot {
    int channel;
    const void* chunk;
    std::shared_ptr<AudioClip> clip;
    float scale;
  };
  OneShot shots_[4]{};
};

}  // namespace engine

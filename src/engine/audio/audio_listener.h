#pragma once
// Where the player hears from: the first enabled listener on an active node.
// Spatial sources are attenuated by their distance to it and panned by its
// right-hand side.
#include "engine/component.h"

namespace engine {

class AudioListener final : public Behaviour {
 public:
  const char* TypeName() const override { return "AudioListener"; }
  // The listener sources hear through, or null.
  static AudioListener* Current();
};

// The master volume and pause of everything heard (AudioListener.volume and
// .pause for scripts); kept with the mixer, which is one per process.
struct AudioMaster {
  static float volume;  // 0..1
  static bool paused;
  // Pauses or resumes every channel.
  static void SetPaused(bool paused);
};

}  // namespace engine

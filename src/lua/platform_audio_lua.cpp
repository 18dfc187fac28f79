// Audio clips, sources and the listener, for scripts.
#include <stdexcept>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {

// Publishes audio clips, sources and the listener to scripts as chains that tie each script name
// to a lambda or a member pointer. Script arguments are checked in the lambdas: a missing clip or
// an unknown rolloff mode raises a script error, while the listener volume is clamped instead. A
// clip made from bytes is assigned to a source or handed to PlayOneShot. Volume and pause sit on
// the listener class but live in AudioMaster's static state, so they belong to no single listener.
void RegisterAudioClasses(State& s) {
  using engine::AudioSource;

  ClassBuilder<engine::AudioClip>(s, "AudioClip")
      // Decodes WAV or OGG bytes (a TextAsset's bytes, a download); raises when they are not audio.
      .StaticFunction("FromBytes", [](const std::string& name, std::vector<uint8_t> bytes) {
        // FromBytes reports failure with an empty pointer and fills in this text, which becomes
        // the message the script sees.
        std::string error;
        auto clip = engine::AudioClip::FromBytes(name, bytes, &error);
        if (!clip) throw std::runtime_error(error);
        return clip;
      })
      .Property("name", [](engine::AudioClip& c) { return c.name; })
      .Property("length", [](engine::AudioClip& c) { return c.length(); })
      .Property("samples", [](engine::AudioClip& c) { return c.samples(); })
      .Property("channels", [](engine::AudioClip& c) { return c.channels(); })
      .Property("frequency", [](engine::AudioClip& c) { return c.frequency(); });
  EnumBuilder<engine::AudioRolloffMode>(s, "AudioRolloffMode")
      .Value("Logarithmic", engine::AudioRolloffMode::Logarithmic)
      .Value("Linear", engine::AudioRolloffMode::Linear);
  ClassBuilder<AudioSource>(s, "AudioSource")
      .BaseClass<engine::Behaviour>()
      .Variable("clip", &AudioSource::clip)
      .Variable("volume", &AudioSource::volume)
      .Variable("pitch", &AudioSource::pitch)
      .Variable("loop", &AudioSource::loop)
      .Variable("mute", &AudioSource::mute)
      .Variable("playOnAwake", &AudioSource::playOnAwake)
      .Variable("spatialBlend", &AudioSource::spatialBlend)
      .Variable("minDistance", &AudioSource::minDistance)
      .Variable("maxDistance", &AudioSource::maxDistance)
      .Property("rolloffMode", [](AudioSource& a) { return a.rolloffMode; },
                [](AudioSource& a, int v) {
                  // The setter takes a plain int, and the cast below would accept any number.
                  // Assigning 2 throws here and leaves the source's old mode in place.
                  if (v != 0 && v != 1) throw std::runtime_error("no rolloff mode " + std::to_string(v));
                  a.rolloffMode = static_cast<engine::AudioRolloffMode>(v);
                })
      .Property("isPlaying", [](AudioSource& a) { return a.isPlaying(); })
      .Method("Play", [](AudioSource& a) {
        if (!a.clip) throw std::runtime_error("the source has no clip");
        a.Play();
      })
      .Method("Stop", [](AudioSource& a) { a.Stop(); })
      .Method("Pause", [](AudioSource& a) { a.Pause(); })
      .Method("UnPause", [](AudioSource& a) { a.UnPause(); })
      .Method("PlayOneShot", [](AudioSource& a, std::shared_ptr<engine::AudioClip> clip, std::optional<float> scale) {
        // Checked before the move below, which empties the local pointer. A script that leaves out
        // the scale plays the clip at 1.0.
        if (!clip) throw std::runtime_error("no clip to play");
        a.PlayOneShot(std::move(clip), scale.value_or(1.0f));
      })
      .Property("effectiveVolume", [](AudioSource& a) { return a.effectiveVolume(); })
      .Property("panStereo", [](AudioSource& a) { return a.pan(); });
  // The volume setter holds the value to 0 through 1, so 1.5 is stored as 1 and -0.2 as 0.
  ClassBuilder<engine::AudioListener>(s, "AudioListener")
      .BaseClass<engine::Behaviour>()
      .StaticProperty("volume", [] { return engine::AudioMaster::volume; },
                      [](float v) { engine::AudioMaster::volume = v < 0 ? 0 : (v > 1 ? 1 : v); })
      .StaticProperty("pause", [] { return engine::AudioMaster::paused; },
                      [](bool v) { engine::AudioMaster::SetPaused(v); })
      .StaticProperty("driver", [] {
        // Reading the driver name opens the device first, so this getter has a side effect even if
        // no sound has been played.
        engine::AudioDevice::Open();
        return engine::AudioDevice::driverName();
      });
}

}  // namespace lua

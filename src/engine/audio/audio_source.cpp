/*
 * Starts clips on mixer channels and, once a frame, turns each source's settings and its place
 * relative to the listener into channel volume and panning. Play and PlayOneShot record the
 * channel, the chunk and a reference to the clip; LateUpdate refreshes the mix while the sound
 * runs and drops the reference once it has ended. The mixer hands finished channels to other
 * sounds, so a stored channel number is checked against its chunk before it is used.
 */
#include "engine/audio/audio_source.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/scene_query.h"

namespace engine {

float AudioMaster::volume = 1;
bool AudioMaster::paused = false;

void AudioMaster::SetPaused(bool p) {
  paused = p;
  if (!AudioDevice::isOpen()) return;
  if (p) Mix_Pause(-1);
  else Mix_Resume(-1);
}

AudioListener* AudioListener::Current() {
  // Every source asks each frame: the scene is searched once per frame of each player.
  static struct {
    unsigned long long player = 0;
    long long frame = -1;
    Handle<AudioListener> listener;
  } cache;
  Player* p = Player::Current();
  if (!p) return nullptr;
  const long long frame = p->time().frameCount;
  AudioListener* l = cache.listener.Get();
  // The serial keeps a new player that reaches the same frame number from using the old entry. A
  // null result is cached too, so a listener enabled after the search is found on the next frame.
  // One disabled during the frame causes a new search.
  if (cache.player == p->serial() && cache.frame == frame && (!l || (l->enabled() && !l->destroyPending())))
    return l;
  l = FindActive<AudioListener>([](AudioListener* c) { return c->enabled() && !c->destroyPending(); });
  cache = {p->serial(), frame, l};
  return l;
}

namespace {

bool ChannelPlays(int channel, const void* chunk) {
  // The test for a negative channel comes first because Mix_Playing(-1) asks about all channels
  // together.
  return channel >= 0 && Mix_Playing(channel) && Mix_GetChunk(channel) == chunk;
}

int StartChannel(Mix_Chunk* chunk, bool loop, const std::string& name) {
  const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0)
    platform_log::Write(LogLevel::Warning, "audio: cannot play '" + name + "': " + Mix_GetError());
  return channel;
}

}  // namespace

AudioSource::~AudioSource() { Stop(); }

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

float AudioSource::Attenuation(float d) const {
  // The floor on `lo` avoids dividing by zero, and `hi` is never below `lo`. With distances 1 and
  // 5, linear rolloff gives 0.75 at 2. Logarithmic rolloff with 1 and 500 gives 0.25 at 4 and
  // stays at 0.002 from 500 on.
  const float lo = std::max(minDistance, 1e-3f), hi = std::max(maxDistance, lo);
  if (d <= lo) return 1;
  if (rolloffMode == AudioRolloffMode::Linear) return d >= hi ? 0 : 1 - (d - lo) / (hi - lo);
  return lo / std::min(d, hi);
}

bool AudioSource::Play() {
  Stop();
  if (!clip) {
    platform_log::Write(LogLevel::Warning, "audio: " + node()->name() + " has no clip to play");
    return false;
  }
  if (!AudioDevice::Open()) return false;
  // The pitch is read here only; changing it later has no effect on the sound already playing.
  Mix_Chunk* chunk = clip->ChunkAt(pitch);
  // Silent until this frame's mix values are set.
  const int channel = StartChannel(chunk, loop, clip->name);
  if (channel < 0) return false;
  channel_ = channel;
  chunk_ = chunk;
  playing_ = clip;
  paused_ = false;
  // No real value is -1, so the ApplyMix below is sure to send its values. The channel may still
  // have the volume of an earlier sound.
  sentVolume_ = sentLeft_ = sentRight_ = -1;
  ApplyMix(channel_, 1);
  return true;
}

void AudioSource::Stop() {
  // Channels are halted before the clip references are dropped, since dropping the last reference
  // frees the chunk.
  if (ChannelPlays(channel_, chunk_)) Mix_HaltChannel(channel_);
  for (OneShot& s : shots_)
    if (s.clip && ChannelPlays(s.channel, s.chunk)) Mix_HaltChannel(s.channel);
  for (OneShot& s : shots_) s = {};
  channel_ = -1;
  chunk_ = nullptr;
  playing_.reset();
  paused_ = false;
}

void AudioSource::Pause() {
  if (!ChannelPlays(channel_, chunk_)) return;
  Mix_Pause(channel_);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  if (ChannelPlays(channel_, chunk_)) Mix_Resume(channel_);
  paused_ = false;
}

// The mixer counts a paused channel as playing, so the flag must be tested as well.
bool AudioSource::isPlaying() const { return !paused_ && ChannelPlays(channel_, chunk_); }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !AudioDevice::Open()) return;
  // Reuse a finished slot; when all are busy, the oldest gives way.
  OneShot* slot = &shots_[0];
  for (OneShot& s : shots_)
    if (!s.clip || !ChannelPlays(s.channel, s.chunk)) {
      slot = &s;
      break;
    }
  if (slot->clip && ChannelPlays(slot->channel, slot->chunk)) Mix_HaltChannel(slot->channel);
  Mix_Chunk* chunk = oneShot->ChunkAt(1);
  const int channel = StartChannel(chunk, false, oneShot->name);
  if (channel < 0) {
    *slot = {};
    return;
  }
  *slot = {channel, chunk, std::move(oneShot), volumeScale};
  ApplyMix(channel, volumeScale);
}

void AudioSource::ApplyMix(int channel, float scale) {
  float gain = mute ? 0 : std::clamp(volume, 0.0f, 1.0f) * AudioMaster::volume;
  float pan = 0;
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (blend > 0) {
    const AudioListener* listener = AudioListener::Current();
    float spatial = 0;  // no listener: nothing is heard of the spatial part
    if (listener) {
      const Vec3 offset = node()->position() - listener->node()->position();
      const float d = offset.Length();
      spatial = Attenuation(d);
      // At nearly zero distance there is no usable direction, so the sound stays centred and the
      // division is skipped.
      if (d > 1e-4f) pan = std::clamp(offset.Dot(listener->node()->right()) / d, -1.0f, 1.0f) * blend;
    }
    // Only the blended share is attenuated: blend 0.5 with spatial 0.25 gives 0.5 + 0.125 = 0.625.
    gain *= (1 - blend) + blend * spatial;
  }
  gain = std::clamp(gain * scale, 0.0f, 1.0f);
  if (channel == channel_) {
    gain_ = gain;
    pan_ = pan;
  }
  const int vol = static_cast<int>(std::lround(gain * MIX_MAX_VOLUME));
  // Constant-sum panning: the side away from the source gives up what the near side keeps.
  const int left = static_cast<int>(std::lround(255 * std::min(1.0f, 1 - pan)));
  // At pan 0.5 the left side gets 128 and the right 255; at pan 0 both get 255.
  const int right = static_cast<int>(std::lround(255 * std::min(1.0f, 1 + pan)));
  // The sent values describe the source's own channel only, so one-shots skip this shortcut and
  // are sent every time.
  if (channel == channel_ && vol == sentVolume_ && left == sentLeft_ && right == sentRight_) return;
  Mix_Volume(channel, vol);
  Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
  if (channel == channel_) {
    sentVolume_ = vol;
    sentLeft_ = left;
    sentRight_ = right;
  }
}

void AudioSource::LateUpdate() {
  if (ChannelPlays(channel_, chunk_)) ApplyMix(channel_, 1);
  else if (channel_ >= 0 && !paused_) {
    channel_ = -1;
    chunk_ = nullptr;
    playing_.reset();
  }
  for (OneShot& s : shots_)
    if (s.clip) {
      // The scale given to PlayOneShot is kept in the slot, so later volume changes on the source
      // still apply on top of it.
      if (ChannelPlays(s.channel, s.chunk)) ApplyMix(s.channel, s.scale);
      else s = {};
    }
}

// One-shots are cut off too. Enabling the source again does not restart its clip, because only
// Awake plays it automatically.
void AudioSource::OnDisable() { Stop(); }

}  // namespace engine

/*
 * Opens the mixer once for the process, falling back to SDL's dummy driver, and hands each mixed
 * buffer to the registered captures. The outcome of the first Open, success or failure, is kept in
 * one shared state that the getters read under its lock. Captures have a lock of their own, so the
 * audio thread does not wait for callers that open the device or read its format.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "engine/log.h"
#include "engine/player.h"

namespace engine {
namespace {

struct DeviceState {
  std::mutex lock;  // guards the fields up to `channels`
  bool tried = false;
  bool open = false;
  AudioFormat format;
  std::string driver;
  int channels = 0;
  std::mutex captureLock;  // guards the captures; the audio thread takes it in PostMix
  int nextCaptureId = 1;
  std::vector<std::pair<int, AudioDevice::Capture>> captures;
};

DeviceState& State() {
  static DeviceState* state = new DeviceState;  // outlives exit handlers that close the mixer
  return *state;
}

// `len` is in bytes and captures get a count of values over both channels: 4096 bytes are 2048
// values, or 1024 stereo frames. Captures run with captureLock held, so one must not add or remove
// captures itself.
void PostMix(void*, Uint8* stream, int len) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> guard(s.captureLock);
  for (auto& [id, capture] : s.captures) capture(reinterpret_cast<const int16_t*>(stream), len / 2);
}

void CloseAtExit() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool OpenWith(const char* driver, const AudioOptions& o) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(o.frequency, AUDIO_S16SYS, 2, o.bufferSamples) != 0) {
    // Undoes the init above, so that a second attempt can start the subsystem with another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

bool AudioDevice::Open(const AudioOptions& options) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // One attempt only: a failure is not retried, and options passed to later calls have no effect.
  if (s.tried) return s.open;
  s.tried = true;
  Player* player = Player::Current();
  const bool dummy = options.dummyDriver || !player || !player->hasWindow();
  Mix_Init(MIX_INIT_OGG);
  bool ok = !dummy && OpenWith(nullptr, options);
  if (!ok) {
    if (!dummy) platform_log::Write(LogLevel::Warning, std::string("audio: no sound device (") + SDL_GetError() +
                                                            "), mixing into the dummy driver");
    ok = OpenWith("dummy", options);
  }
  if (!ok) {
    platform_log::Write(LogLevel::Error, std::string("audio: cannot open the mixer: ") + Mix_GetError());
    return false;
  }
  int freq = 0, channels = 0;
  Uint16 fmt = 0;
  // The device may settle on another rate or channel count than was asked for, so the format kept
  // is the one the mixer reports.
  Mix_QuerySpec(&freq, &fmt, &channels);
  s.format = {freq, channels};
  s.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  s.channels = Mix_AllocateChannels(options.mixChannels);
  Mix_SetPostMix(&PostMix, nullptr);
  std::atexit(&CloseAtExit);
  s.open = true;
  platform_log::Write(LogLevel::Info, "audio: mixing " + std::to_string(freq) + " Hz, " + std::to_string(channels) +
                                          " channels, driver " + s.driver);
  return true;
}

bool AudioDevice::isOpen() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().open;
}

AudioFormat AudioDevice::format() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().format;
}

const std::string& AudioDevice::driverName() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().driver;
}

int AudioDevice::mixChannels() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().channels;
}

int AudioDevice::AddCapture(Capture capture) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> guard(s.captureLock);
  const int id = s.nextCaptureId++;
  s.captures.emplace_back(id, std::move(capture));
  return id;
}

void AudioDevice::RemoveCapture(int id) {
  DeviceState& s = State();
  // PostMix holds this lock while it calls the captures, so taking it waits for a running one to
  // finish. An unknown id removes nothing.
  std::lock_guard<std::mutex> guard(s.captureLock);
  std::erase_if(s.captures, [id](const auto& c) { return c.first == id; });
}

}  // namespace engine

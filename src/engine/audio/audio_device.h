#pragma once
// The one audio output of the process: SDL's audio subsystem with SDL_mixer
// mixing on SDL's audio thread. Headless players (and machines without a
// sound card) open SDL's dummy driver, which runs the mixer at the real pace
// and throws the output away, so everything above it behaves the same.
//
// The mixer library keeps its channels in process-wide state, so this is a
// process-wide object; it opens on first use and closes at exit.
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

struct AudioFormat {
  int frequency = 44100;
  int channels = 2;  // interleaved signed 16-bit samples
};

// Limits and choices of the output, read when the device first opens.
struct AudioOptions {
  int frequency = 44100;
  int bufferSamples = 1024;  // samples per mix, a latency of about 23 ms
  int mixChannels = 64;      // sounds playing at once; more are refused with a log line
  bool dummyDriver = false;  // forced on when no player window is shown
};

class AudioDevice {
 public:
  // Opens the output on first call; false (with a log line, once) when
  // neither the system's driver nor the dummy one opens.
  static bool Open(const AudioOptions& options = {});
  static bool isOpen();
  static AudioFormat format();
  static const std::string& driverName();
  static int mixChannels();

  // Receives every mixed buffer on the audio thread, as interleaved signed
  // 16-bit samples. Returns an id for RemoveCapture. Listeners must be quick
  // and must not call back into the mixer.
  using Capture = std::function<void(const int16_t* samples, int count)>;
  static int AddCapture(Capture capture);
  // After this returns, the listener is not running and will not run again.
  static void RemoveCapture(int id);
};

}  // namespace engine

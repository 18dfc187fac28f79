// SDL_mixer's functions that the audio subsystem calls, opened on the first
// call (see lazy_library.h). Without the library every call fails as
// SDL_mixer reports a failure (the SDL error names the missing library), and
// the load error is logged.
#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/lazy/lazy_sdl_library.h"

BC_LAZY_LIBRARY(engine::LazySdlLibrary, Mixer, "libSDL2_mixer-2.0.so.0")

#define BC_MIXER_FORWARD(...) BC_LAZY_FORWARD(Mixer, __VA_ARGS__)

BC_MIXER_FORWARD(int, Mix_Init, (int flags), (flags), Mixer().Missing(0))
BC_MIXER_FORWARD(void, Mix_Quit, (void), (), Mixer().Missing())
BC_MIXER_FORWARD(int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunk),
                 (frequency, format, channels, chunk), Mixer().Missing(-1))
BC_MIXER_FORWARD(void, Mix_CloseAudio, (void), (), Mixer().Missing())
BC_MIXER_FORWARD(int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels), (frequency, format, channels),
                 Mixer().Missing(0))
BC_MIXER_FORWARD(int, Mix_AllocateChannels, (int count), (count), Mixer().Missing(0))
BC_MIXER_FORWARD(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), Mixer().Missing<Mix_Chunk*>(nullptr))
BC_MIXER_FORWARD(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), Mixer().Missing())
BC_MIXER_FORWARD(void, Mix_SetPostMix, (void(SDLCALL * mix)(void*, Uint8*, int), void* arg), (mix, arg), Mixer().Missing())
BC_MIXER_FORWARD(int, Mix_SetPanning, (int channel, Uint8 left, Uint8 right), (channel, left, right), Mixer().Missing(0))
BC_MIXER_FORWARD(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops), (channel, chunk, loops),
                 Mixer().Missing(-1))
BC_MIXER_FORWARD(int, Mix_Volume, (int channel, int volume), (channel, volume), Mixer().Missing(0))
BC_MIXER_FORWARD(int, Mix_HaltChannel, (int channel), (channel), Mixer().Missing(0))
BC_MIXER_FORWARD(void, Mix_Pause, (int channel), (channel), Mixer().Missing())
BC_MIXER_FORWARD(void, Mix_Resume, (int channel), (channel), Mixer().Missing())
BC_MIXER_FORWARD(int, Mix_Playing, (int channel), (channel), Mixer().Missing(0))
BC_MIXER_FORWARD(Mix_Chunk*, Mix_GetChunk, (int channel), (channel), Mixer().Missing<Mix_Chunk*>(nullptr))

#undef BC_MIXER_FORWARD

// Takes the stream over, as SDL_mixer does, also when it cannot be read.
extern "C" Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
  static auto* const real = engine::LazySymbol<Mix_Chunk*(SDL_RWops*, int)>(Mixer(), "Mix_LoadWAV_RW");
  if (real) return real(src, freesrc);
  if (src && freesrc) SDL_RWclose(src);
  return Mixer().Missing<Mix_Chunk*>(nullptr);
}

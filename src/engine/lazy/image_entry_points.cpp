// SDL_image's PNG reader, which textures decode with, opened on the first
// texture (see lazy_library.h): the library brings its other codecs (JPEG,
// TIFF, WebP, AVIF and theirs) that no texture uses. Without it a texture does
// not decode, and the SDL error names the missing library.
#include <SDL.h>
#include <SDL_image.h>

#include "engine/lazy/lazy_sdl_library.h"

BC_LAZY_LIBRARY(engine::LazySdlLibrary, Image, "libSDL2_image-2.0.so.0")

extern "C" SDL_Surface* IMG_LoadPNG_RW(SDL_RWops* src) {
  static auto* const real = engine::LazySymbol<SDL_Surface*(SDL_RWops*)>(Image(), "IMG_LoadPNG_RW");
  return real ? real(src) : Image().Missing<SDL_Surface*>(nullptr);
}

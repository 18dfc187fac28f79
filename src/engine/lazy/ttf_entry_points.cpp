// SDL_ttf's functions that the fonts call, opened on the first font (see
// lazy_library.h): the library brings FreeType, HarfBuzz with GLib and
// Graphite, and their codecs, that a run without text never needs. Without it
// no font opens, and the SDL error names the missing library.
#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/lazy/lazy_sdl_library.h"

BC_LAZY_LIBRARY(engine::LazySdlLibrary, Ttf, "libSDL2_ttf-2.0.so.0")

#define BC_TTF_FORWARD(...) BC_LAZY_FORWARD(Ttf, __VA_ARGS__)

BC_TTF_FORWARD(int, TTF_Init, (void), (), Ttf().Missing(-1))
BC_TTF_FORWARD(void, TTF_Quit, (void), (), Ttf().Missing())
BC_TTF_FORWARD(void, TTF_CloseFont, (TTF_Font * font), (font), Ttf().Missing())
BC_TTF_FORWARD(void, TTF_SetFontStyle, (TTF_Font * font, int style), (font, style), Ttf().Missing())
BC_TTF_FORWARD(int, TTF_FontAscent, (const TTF_Font* font), (font), Ttf().Missing(0))
BC_TTF_FORWARD(int, TTF_FontLineSkip, (const TTF_Font* font), (font), Ttf().Missing(0))
BC_TTF_FORWARD(int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch), Ttf().Missing(0))
BC_TTF_FORWARD(int, TTF_GlyphMetrics32,
               (TTF_Font * font, Uint32 ch, int* minx, int* maxx, int* miny, int* maxy, int* advance),
               (font, ch, minx, maxx, miny, maxy, advance), Ttf().Missing(-1))
BC_TTF_FORWARD(SDL_Surface*, TTF_RenderGlyph32_Blended, (TTF_Font * font, Uint32 ch, SDL_Color fg), (font, ch, fg),
               Ttf().Missing<SDL_Surface*>(nullptr))

#undef BC_TTF_FORWARD

// Takes the stream over, as SDL_ttf does, also when no font can be opened.
extern "C" TTF_Font* TTF_OpenFontRW(SDL_RWops* src, int freesrc, int ptsize) {
  static auto* const real = engine::LazySymbol<TTF_Font*(SDL_RWops*, int, int)>(Ttf(), "TTF_OpenFontRW");
  if (real) return real(src, freesrc, ptsize);
  if (src && freesrc) SDL_RWclose(src);
  return Ttf().Missing<TTF_Font*>(nullptr);
}

// The limit of the first-frame figure: a bare SDL program that starts, draws
// one frame with the software renderer into an offscreen surface, as the
// headless player does, and exits.
#include <SDL.h>

int main(int, char**) {
  if (SDL_Init(0) != 0) return 1;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) return 1;
  SDL_SetRenderDrawColor(renderer, 30, 30, 40, 255);
  SDL_RenderClear(renderer);
  SDL_Vertex v[3] = {{{100, 100}, {255, 0, 0, 255}, {0, 0}}, {{300, 100}, {0, 255, 0, 255}, {1, 0}},
                     {{200, 300}, {0, 0, 255, 255}, {0, 1}}};
  SDL_RenderGeometry(renderer, nullptr, v, 3, nullptr, 0);
  SDL_RenderPresent(renderer);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  SDL_Quit();
  return 0;
}

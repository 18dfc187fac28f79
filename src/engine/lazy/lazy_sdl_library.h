#pragma once
// An SDL satellite library (SDL_image, SDL_mixer, SDL_ttf) opened on first
// use: a call that cannot reach the library sets the SDL error to name it and
// gives the call's own failure value, so callers see the failure that library
// reports.
#include <SDL.h>

#include "engine/lazy/lazy_library.h"

namespace engine {

class LazySdlLibrary : public LazyLibrary {
 public:
  using LazyLibrary::LazyLibrary;

  template <typename T>
  T Missing(T failure) {
    Missing();
    return failure;
  }
  void Missing() { SDL_SetError("cannot load %s", soname()); }
};

}  // namespace engine

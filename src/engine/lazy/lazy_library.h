#pragma once
// A shared library that the program opens the first time one of its functions
// is called, instead of the dynamic loader mapping and relocating it (and
// everything it depends on) before main. Used for libraries that whole
// subsystems sit on and that a run may not touch before its first frame
// (libcurl, libcrypto, libzip, SDL_mixer, SDL_image, SDL_ttf). Each of them has
// a file of entry points under the library's own names (curl_entry_points.cpp,
// ...) that forwards to the function found here, so callers include the
// library's header and call it as usual.
#include <mutex>

namespace engine {

class LazyLibrary {
 public:
  // `soname`: the file name the dynamic loader knows the library by.
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The library's function of that name; null, with one error line naming the
  // library and the function, when either cannot be found.
  void* Symbol(const char* name);
  // Whether the library could be opened (opens it).
  bool Available();
  const char* soname() const { return soname_; }

 private:
  const char* soname_;
  std::once_flag opened_;
  void* handle_ = nullptr;
};

// The function `name` of `library` as a pointer of type `Fn*`.
template <typename Fn>
Fn* LazySymbol(LazyLibrary& library, const char* name) {
  return reinterpret_cast<Fn*>(library.Symbol(name));
}

}  // namespace engine

// Defines `accessor()`, the one `type` (LazyLibrary or a kind derived from it)
// for the library `soname`, made on first use.
#define BC_LAZY_LIBRARY(type, accessor, soname) \
  namespace {                                  \
  type& accessor() {                           \
    static type library(soname);               \
    return library;                            \
  }                                            \
  }

// Defines the C function `name` (its declaration comes from the library's
// header) to call the function of that name in `library()`, found once on the
// first call, or to give `fallback` when it cannot be found.
#define BC_LAZY_FORWARD(library, ret, name, params, args, fallback)               \
  extern "C" ret name params {                                                    \
    static auto* const real = engine::LazySymbol<ret params>(library(), #name);   \
    return real ? real args : fallback;                                           \
  }

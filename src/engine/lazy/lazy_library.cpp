#include "engine/lazy/lazy_library.h"

#include <dlfcn.h>

#include <string>

#include "engine/log.h"

namespace engine {

bool LazyLibrary::Available() {
  std::call_once(opened_, [this] {
    // Local: the library's symbols stay out of the global scope, so it cannot
    // change what other libraries' symbols resolve to.
    handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      platform_log::Write(LogLevel::Error, std::string("cannot load ") + soname_ + ": " + (why ? why : "unknown error"));
    }
  });
  return handle_ != nullptr;
}

void* LazyLibrary::Symbol(const char* name) {
  if (!Available()) return nullptr;
  void* symbol = dlsym(handle_, name);
  if (!symbol) platform_log::Write(LogLevel::Error, std::string(soname_) + " has no function " + name);
  return symbol;
}

}  // namespace engine

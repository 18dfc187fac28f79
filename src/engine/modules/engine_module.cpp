#include "engine/modules/engine_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>

#include "engine/log.h"

namespace engine::engine_module {
namespace {

std::mutex directoryLock;
std::string directorySet;  // guarded by directoryLock

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder of the program (or shared library) this code was linked into.
std::string ProgramFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProgramFolder), &info) && info.dli_fname && info.dli_fname[0] == '/')
    return FolderOf(info.dli_fname);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? FolderOf(std::string(self, static_cast<size_t>(n))) : std::string(".");
}

}  // namespace

void SetDirectory(std::string directory) {
  std::lock_guard lock(directoryLock);
  directorySet = std::move(directory);
}

std::string PathOf(const char* fileName) {
  {
    std::lock_guard lock(directoryLock);
    if (!directorySet.empty()) return directorySet + "/" + fileName;
  }
  std::string beside = ProgramFolder() + "/" + fileName;
#ifdef BC_BUILD_MODULE_DIR
  if (access(beside.c_str(), F_OK) != 0) {
    std::string built = std::string(BC_BUILD_MODULE_DIR) + "/" + fileName;
    if (access(built.c_str(), F_OK) == 0) return built;
  }
#endif
  return beside;
}

void* Find(const char* fileName, const char* symbol) {
  const std::string path = PathOf(fileName);
  // Local: the module's libraries stay out of the global scope, so they cannot
  // change what other libraries' symbols resolve to. An open module stays
  // open (opening it again only counts a reference).
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    platform_log::Write(LogLevel::Error, "cannot load the module " + path + ": " + (why ? why : "unknown error"));
    return nullptr;
  }
  void* found = dlsym(handle, symbol);
  if (!found) {
    const char* why = dlerror();
    platform_log::Write(LogLevel::Error, "the module " + path + " has no " + symbol + ": " + (why ? why : "not found"));
  }
  return found;
}

}  // namespace engine::engine_module

#include "util/coarse_clock.h"

#include <dlfcn.h>

namespace coarse_clock {

ReadFn FastestRead() {
  // The vDSO is loaded into every process by the kernel and listed by the
  // dynamic loader under its soname; RTLD_NOLOAD only finds it, never loads.
  // Its entry points and their versions are a stable kernel interface.
  if (void* vdso = dlopen("linux-vdso.so.1", RTLD_NOW | RTLD_NOLOAD)) {
    // x86-64 and arm64 name it differently.
    void* entry = dlvsym(vdso, "__vdso_clock_gettime", "LINUX_2.6");
    if (!entry) entry = dlvsym(vdso, "__kernel_clock_gettime", "LINUX_2.6.39");
    dlclose(vdso);  // only drops the reference NOLOAD took; the vDSO stays mapped
    if (entry) return reinterpret_cast<ReadFn>(entry);
  }
  return &clock_gettime;
}

}  // namespace coarse_clock

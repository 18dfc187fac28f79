#pragma once
// The coarse monotonic clock (CLOCK_MONOTONIC_COARSE: the time of the last
// scheduler tick, a few milliseconds fine), for budgets read after every
// piece of work. Reading it is a few loads, so the call around them counts:
// libc's clock_gettime forwards to the kernel's vDSO entry, and calling that
// entry directly costs about two thirds as much.
#include <time.h>

namespace coarse_clock {

// clock_gettime's signature; the budgets call it with CLOCK_MONOTONIC_COARSE.
using ReadFn = int (*)(clockid_t, timespec*);

// The vDSO's clock_gettime when the process has one (not under some
// debuggers and emulators), else libc's. Looks it up on every call: keep it.
ReadFn FastestRead();

}  // namespace coarse_clock

#pragma once
// Parts of the engine built as modules of their own: shared libraries that
// the engine opens with dlopen the first time it needs them, so that the
// libraries they sit on (Bullet, ...) are not loaded at every start. C++
// libraries cannot be deferred behind entry points of their own names as the
// C ones in engine/lazy are; a module instead gives the engine one `extern "C"`
// factory of an interface declared in the engine's headers.
//
// Modules sit beside the running program (bramblecrest); programs elsewhere
// in the build tree (tests, benchmarks) find them in the build's module folder.
#include <string>

namespace engine::engine_module {

// Where the module file `fileName` is looked for: the folder set with
// SetDirectory, or else the running program's folder and, when it is not
// there, the build tree's module folder.
std::string PathOf(const char* fileName);

// The folder modules are taken from from now on; empty: the default above.
void SetDirectory(std::string directory);

// The function `symbol` of the module `fileName`, opened once; null, with one
// error line naming the module's path and the loader's reason, when it cannot
// be opened or has no such function.
void* Find(const char* fileName, const char* symbol);

}  // namespace engine::engine_module

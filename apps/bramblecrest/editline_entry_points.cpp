// libedit's functions that the terminal console calls, opened when a console
// starts (see engine/lazy/lazy_library.h): most runs have no console. Without
// the library the console reads no line and keeps no history, and the load
// error is logged.
#include <editline/readline.h>

#include "engine/lazy/lazy_library.h"

namespace {

engine::LazyLibrary& Editline() {
  static engine::LazyLibrary library("libedit.so.2");
  return library;
}

}  // namespace

BC_LAZY_FORWARD(Editline, void, using_history, (void), (), void())
BC_LAZY_FORWARD(Editline, void, stifle_history, (int lines), (lines), void())
BC_LAZY_FORWARD(Editline, int, add_history, (const char* line), (line), 0)
BC_LAZY_FORWARD(Editline, int, read_history, (const char* path), (path), -1)
BC_LAZY_FORWARD(Editline, int, write_history, (const char* path), (path), -1)
BC_LAZY_FORWARD(Editline, void, rl_callback_handler_install, (const char* prompt, rl_vcpfunc_t* handler),
                (prompt, handler), void())
BC_LAZY_FORWARD(Editline, void, rl_callback_read_char, (void), (), void())
BC_LAZY_FORWARD(Editline, void, rl_callback_handler_remove, (void), (), void())

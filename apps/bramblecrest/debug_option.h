#pragma once
// --debug-port: the script debugger (docs/debugger.md).

// Listens for a debugger client on 127.0.0.1:port and attaches to every Lua
// state the script host makes from now on; a negative port does nothing.
// False, with a message on stderr, when the port cannot be opened.
bool InstallDebugger(int port);

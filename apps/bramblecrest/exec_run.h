#pragma once
// --exec: one Lua file (or standard input) run with the whole script surface
// and no boot. A content game runs too: give its Main.lua or its source
// folder, and Main is called once the file has run, as the boot would.
#include <string>

class LuaMgr;

// The file --exec names: "-" is standard input; a content source folder
// means its LuaBytes/Main.lua. Empty with `error` set when there is none.
std::string ResolveExecTarget(const std::string& given, std::string* error);
// Runs the target in `script` (an empty target: nothing, for a bare
// console); false when it raised a Lua error.
bool RunExecTarget(LuaMgr& script, const std::string& target);

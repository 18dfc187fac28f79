// The native libraries are reachable the way scripts reach them.
#include <gtest/gtest.h>

#include "lua/native_libs.h"
#include "lua_fixture.h"

namespace luatest {
namespace {

// Checks that the native libraries can be reached through require and do a small job each, and
// that the profiler counts calls between its start and stop. Libraries that are also globals, bit
// and pb, must be the same object that require returns.
TEST_F(LuaTest, NativeLibrariesOpenAndWork) {
  lua::OpenNativeLibs(state_.L());
  Run(R"(
    local cjson = require("cjson")
    assert(cjson.decode('{"a":[1,2]}').a[2] == 2)
    assert(cjson.encode({1, 2}) == "[1,2]")
    local safe = require("cjson.safe")
    assert(safe ~= cjson and safe.decode("{bad") == nil)
    local lpeg = require("lpeg")
    assert(lpeg.match(lpeg.C(lpeg.R("09")^1), "123x") == "123")
    assert(bit.band(0xF0, 0x3C) == 0x30 and require("bit") == bit)
    assert(type(require("socket.core").gettime()) == "number")
    assert(type(require("mime.core").b64) == "function")
    assert(pb and require("pb") == pb)
  )");
}

// This test does not open the native libraries, so the profiler has to be available without them.
// Its entries are named by function, chunk and line, as in work test:3, and the five calls made
// after stop must leave the count at 5.
TEST_F(LuaTest, ProfilerCountsCalls) {
  Run(R"(
    local profiler = require("profiler")
    function work(n) local s = 0 for i = 1, n do s = s + i end return s end
    profiler.start(profiler)
    for i = 1, 5 do work(100) end
    profiler.stop(profiler)
    for i = 1, 5 do work(100) end      -- not counted
    local found
    for name, s in pairs(profiler.stats(profiler)) do
      if name:find("^work ") then found = s end
    end
    assert(found and found.calls == 5 and found.total >= found.self, "work not profiled")
    assert(profiler.report(profiler):find("work test:3"))
  )");
}

}  // namespace
}  // namespace luatest

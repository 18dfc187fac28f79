// The "pb" module with a descriptor set compiled by protoc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lua/native_libs.h"
#include "lua_fixture.h"

namespace luatest {
namespace {

// Tests the pb module with descriptors made by protoc from two small schemas. The schemas are
// compiled on first use, and the fixture puts the resulting bytes in a Lua global from which the
// scripts load them before they encode, decode or look up types. Where protoc cannot be run the
// bytes are empty and the tests are skipped.
constexpr char kCommonProto[] = R"(
syntax = "proto3";
package game;
enum Job { JOB_NONE = 0; WARRIOR = 1; MAGE = 2; }
message Vec { float x = 1; float y = 2; }
)";

// Job and Vec come from the imported file, which gives the load order test a dependency to break.
// The optional on level lets a value of 0 be told apart from a field that was not set.
constexpr char kRoleProto[] = R"(
syntax = "proto3";
package game;
import "common.proto";
message Item { uint32 id = 1; int64 count = 2; string name = 3; }
message Role {
  int32 id = 1;
  string name = 2;
  Job job = 3;
  Vec pos = 4;
  repeated Item items = 5;
  map<string, int32> stats = 6;
  repeated Job history = 7;
  bool vip = 8;
  double gold = 9;
  bytes blob = 10;
  sint32 delta = 11;
  fixed64 stamp = 12;
  optional int32 level = 13;
  uint64 big = 14;
}
)";

// Compiles the two files with protoc into a FileDescriptorSet, once.
std::string DescriptorSet() {
  // The static is initialised on the first call only, so protoc runs once per process. An empty
  // result after a failure is kept as well and not tried again.
  static std::string bytes = [] {
    auto dir = std::filesystem::temp_directory_path() / ("bc_lua_pb_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "common.proto") << kCommonProto;
    std::ofstream(dir / "role.proto") << kRoleProto;
    // Without --include_imports the set would hold role.proto alone, and its types from
    // common.proto could not be resolved.
    std::string cmd = "protoc --proto_path=" + dir.string() + " --include_imports --descriptor_set_out=" +
                      (dir / "set.pb").string() + " " + (dir / "role.proto").string();
    if (std::system(cmd.c_str()) != 0) return std::string();
    std::ifstream in(dir / "set.pb", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::filesystem::remove_all(dir);
    return s.str();
  }();
  return bytes;
}

class PbTest : public LuaTest {
 protected:
  PbTest() {
    lua::OpenNativeLibs(state_.L());
    std::string set = DescriptorSet();
    // The length is passed along because the descriptor bytes may contain zeros, at which
    // lua_pushstring would stop.
    lua_pushlstring(state_.L(), set.data(), set.size());
    lua_setglobal(state_.L(), "descriptors");
  }
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so the tests can rely on a set that
    // is not empty.
    if (DescriptorSet().empty()) GTEST_SKIP() << "protoc is not available";
  }
};

TEST_F(PbTest, RoundTripsNestedRepeatedMapAndEnumFields) {
  // The second item's count is 2^53 + 1, which a double cannot hold, so it is given as a string of
  // digits; that item is checked by id and name only. Enums are accepted by name or number but
  // come back as names, so the 2 in history returns as MAGE. In the empty message the optional
  // level is nil, while job takes its default, JOB_NONE.
  Run(R"(
    local pb = require("pb")
    assert(pb.load(descriptors) == true)
    local bytes = pb.encode("game.Role", {
      id = 42, name = "Ada", job = "MAGE", pos = { x = 1.5, y = -2 },
      items = { { id = 1, count = 3, name = "potion" }, { id = 7, count = "9007199254740993" } },
      stats = { str = 10, int = 99 },
      history = { "WARRIOR", 2 },
      vip = true, gold = 12.25, blob = "a\0b", delta = -5, stamp = 123456789, level = 0, big = 2^40,
    })
    assert(type(bytes) == "string" and #bytes > 0)
    local r = assert(pb.decode(".game.Role", bytes))
    assert(r.id == 42 and r.name == "Ada" and r.job == "MAGE")
    assert(r.pos.x == 1.5 and r.pos.y == -2)
    assert(#r.items == 2 and r.items[1].name == "potion" and r.items[1].count == 3 and r.items[2].id == 7)
    assert(r.items[2].name == "")                      -- scalars decode to their default
    assert(r.stats.str == 10 and r.stats.int == 99)
    assert(r.history[1] == "WARRIOR" and r.history[2] == "MAGE")
    assert(r.vip == true and r.gold == 12.25 and r.blob == "a\0b" and r.delta == -5)
    assert(r.stamp == 123456789 and r.big == 2^40)
    assert(r.level == 0)                              -- explicit presence kept
    local empty = pb.decode("game.Role", "")
    assert(empty.level == nil and empty.pos == nil and #empty.items == 0 and next(empty.stats) == nil)
    assert(empty.job == "JOB_NONE")
  )");
}

TEST_F(PbTest, TypesAndErrors) {
  // The three 255 bytes all have the continuation bit set, so the first varint never ends and
  // decode returns nil with a message.
  Run(R"(
    local pb = require("pb")
    assert(pb.load(descriptors))
    local name, kind = pb.type("game.Role")
    assert(name == "game.Role" and kind == "message")
    assert(pb.type("game.Nope") == nil)
    local ok, err = pb.load("not a descriptor set")
    assert(ok == false and err:find("FileDescriptorSet"))
    local v, e = pb.decode("game.Role", "\255\255\255")
    assert(v == nil and e:find("invalid data for 'game.Role'"), e)
  )");
  // These mistakes by the caller raise a Lua error, unlike the bad bytes above, which come back as
  // a result and a message. The nested id of -1 does not fit a uint32, and its error names the
  // message that declares the field, game.Item, and not the path through Role.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"pb.encode('game.Nope', {})", "pb.encode: unknown type 'game.Nope'"},
      {"pb.decode('game.Nope', '')", "pb.decode: unknown type 'game.Nope'"},
      {"pb.encode('game.Role', { id = 'x' })", "field 'game.Role.id' expected integer, got string"},
      {"pb.encode('game.Role', { id = 1.5 })", "field 'game.Role.id' expected integer in range"},
      {"pb.encode('game.Role', { job = 'COOK' })", "'COOK' is not a value of game.Job"},
      {"pb.encode('game.Role', { pos = 3 })", "field 'game.Role.pos' expected table, got number"},
      {"pb.encode('game.Role', { items = { { id = -1 } } })", "field 'game.Item.id' expected integer in range"},
      {"pb.encode('game.Role', { vip = 1 })", "field 'game.Role.vip' expected boolean, got number"},
      {"pb.encode('game.Role')", "pb.encode: argument 2 expected table, got no value"},
  };
  for (const Case& c : cases) {
    std::string error = Fail(c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << "\n" << error;
  }
  Run("pb.clear(); assert(pb.type('game.Role') == nil)");
}

TEST_F(PbTest, FilesMayComeInAnyOrderButNotWithoutTheirDependencies) {
  // Reorder: the set lists common.proto first; build one with role first.
  Run(R"(
    local pb = require("pb")
    assert(pb.load(descriptors))
    pb.clear()
  )");
  lua_State* L = state_.L();
  std::string set = DescriptorSet();
  // Dropping common.proto (the first file record) leaves role.proto unresolvable.
  // A FileDescriptorSet is a sequence of field-1 records: tag 0x0a, varint length.
  size_t pos = 1, len = 0;
  // Each byte adds seven bits, lowest first, and a clear top bit marks the last one. For example
  // 0xac 0x02 gives 44 + (2 << 7) = 300. pos starts past the tag and ends on the first byte of the
  // record's content.
  for (int shift = 0;; shift += 7) {
    unsigned char b = static_cast<unsigned char>(set[pos++]);
    len |= static_cast<size_t>(b & 0x7f) << shift;
    if (!(b & 0x80)) break;
  }
  // The first record ends at pos + len: with a one-byte length of 100, pos is 2 and the cut falls
  // at 102.
  std::string withoutCommon = set.substr(pos + len);
  // The set is a plain run of records, so moving a whole one to the end keeps it valid and puts
  // role.proto before its import.
  std::string reordered = withoutCommon + set.substr(0, pos + len);
  lua_pushlstring(L, withoutCommon.data(), withoutCommon.size());
  lua_setglobal(L, "partial");
  lua_pushlstring(L, reordered.data(), reordered.size());
  lua_setglobal(L, "reordered");
  // The module was cleared above, so the partial set cannot lean on types from the earlier load.
  // Its failure must not hinder the load that follows.
  Run(R"(
    local ok, err = pb.load(partial)
    assert(ok == false and err:find("needs 'common.proto'"), err)
    assert(pb.load(reordered) == true)
    assert(pb.type("game.Role"))
  )");
}

}  // namespace
}  // namespace luatest

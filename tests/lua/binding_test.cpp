// Classes, variables, enums, conversions and the errors of wrong calls.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/node.h"
#include "lua/class_builder.h"
#include "lua_fixture.h"
#include "test_classes.h"

namespace luatest {
namespace {

// Registers the sample classes in the test's Lua state. The tests then use Run for chunks that
// must succeed and Fail for chunks that must raise, whose message it returns; chunks are named
// "test", as in "test:1:".
class BindingTest : public LuaTest {
 protected:
  BindingTest() { RegisterTestClasses(state_); }
};

TEST_F(BindingTest, FunctionsAndVariablesReadAndWriteAsDeclared) {
  Run(R"(
    local w = NetWriter.New()
    w:WriteInt32("a", 3)
    w:WriteString("b", "x")
    assert(w.Text == "a=3&b=x&", w.Text)
    assert(w.MsgId == 7)
    assert(w.IsSocket == false)
    w.IsSocket = true
    assert(w.IsSocket == true)
    assert(NetWriter.Version() == "1.0")
  )");
  EXPECT_NE(Fail("NetWriter.New().MsgId = 3").find("NetWriter.MsgId is read-only"), std::string::npos);
  EXPECT_NE(Fail("NetWriter.New().Nope = 3").find("NetWriter has no variable 'Nope'"), std::string::npos);
  EXPECT_NE(Fail("NetWriter.New():Fail()").find("NetWriter.Fail: writer broken"), std::string::npos);
  EXPECT_EQ(Eval("Geometry.Pi"), "3.5");
  EXPECT_NE(Fail("Geometry.Pi = 4").find("Geometry.Pi is read-only"), std::string::npos);
}

TEST_F(BindingTest, WrongCallsRaiseErrorsNamingTheFunction) {
  // Counts and argument numbers leave self out: WriteInt32('a') called with a colon reports 1
  // argument. Called with a dot, the first argument is taken as self, so 'a' is refused as a
  // NetWriter. A bad element inside a table is reported against the whole argument.
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"NetWriter.New():WriteInt32('a', 'b')", "test:1: NetWriter.WriteInt32: argument 2 expected number, got string"},
      {"NetWriter.New():WriteInt32('a')", "NetWriter.WriteInt32: expected 2 arguments, got 1"},
      {"NetWriter.New():WriteInt32('a', 1, 2)", "NetWriter.WriteInt32: expected 2 arguments, got 3"},
      {"NetWriter.WriteInt32('a', 1)", "NetWriter.WriteInt32: self expected NetWriter, got string"},
      {"NetWriter.WriteInt32(Dog.New(), 'a', 1)", "NetWriter.WriteInt32: self expected NetWriter, got Dog"},
      {"Dog.New():Fetch(Animal.New())", "Dog.Fetch: argument 1 expected number, got Animal"},
      {"Geometry.Add({x = 1}, 5)", "Geometry.Add: argument 2 expected Vec3, got number"},
      {"Geometry.Add({x = 'a'}, {})", "Geometry.Add: argument 1 expected Vec3, got table"},
      {"Geometry.Double({1, 'x'})", "Geometry.Double: argument 1 expected table of number, got table"},
      {"Geometry.Half('2')", "Geometry.Half: argument 1 expected number?, got string"},
      {"Emitter.New():Add(5)", "Emitter.Add: argument 1 expected function, got number"},
      {"Emitter.IntDelegate(5)", "Emitter.IntDelegate: argument 1 expected function, got number"},
      {"Dog.Mood.IntToEnum('x')", "Dog.Mood.IntToEnum: argument 1 expected number, got string"},
  };
  for (const Case& c : cases) {
    std::string error = Fail(c.code);
    EXPECT_NE(error.find(c.message), std::string::npos) << c.code << "\n" << error;
  }
}

// Every registered function, called with arguments no converter accepts,
// raises an error that names it.
TEST_F(BindingTest, EveryRegisteredFunctionRejectsWrongArguments) {
  int checked = 0;
  for (const lua::Entry* e : state_.registry().Functions()) {
    if (e->maxArgs < 0) continue;  // raw functions check their own arguments
    std::string path = e->Path();
    // A coroutine is a Lua type that the bound signatures do not take, so it is wrong in whatever
    // position it is passed.
    std::string bad = "coroutine.create(print)";
    std::vector<std::string> calls;
    if (e->kind == lua::MemberKind::Function) {
      // One argument is enough for a member function, since a wrong self is refused in any case.
      calls.push_back(path + "(" + bad + ")");  // self of the wrong type
    } else {
      std::string args;
      // The loop includes maxArgs itself, so a function taking 2 arguments is called with 3.
      for (int i = 0; i <= e->maxArgs; ++i) args += (i ? ", " : "") + bad;
      calls.push_back(path + "(" + args + ")");  // one too many
      // The second call has the right count but wrong types. It is skipped for functions without
      // parameters, where it would be a valid call.
      if (e->maxArgs > 0) {
        std::string typed;
        for (int i = 0; i < e->maxArgs; ++i) typed += (i ? ", " : "") + bad;
        calls.push_back(path + "(" + typed + ")");
      }
    }
    for (const std::string& call : calls) {
      std::string error = Fail(call);
      EXPECT_NE(error.find(path + ":"), std::string::npos) << call << "\n" << error;
      ++checked;
    }
  }
  // Guards against a registry that lists few or no functions, with which the loop would pass
  // without testing much.
  EXPECT_GT(checked, 20);
}

TEST_F(BindingTest, StaticVariablesReadAndWriteTheCppVariable) {
  // The builder gets the addresses of these variables, and the Lua state outlives the test body,
  // so they are static. The const on the second one is what makes it read-only to scripts.
  static int volume = 3;
  static const std::string build = "b42";
  lua::StaticLibraryBuilder(state_, "AppConst").StaticVariable("Volume", &volume).StaticVariable("Build", &build);
  Run(R"(
    assert(AppConst.Volume == 3 and AppConst.Build == "b42")
    AppConst.Volume = 8
    AppConst.Extra = "scripts may add names"
  )");
  EXPECT_EQ(volume, 8);
  // In an assignment error the assigned value counts as argument 1.
  EXPECT_NE(Fail("AppConst.Volume = 'loud'").find("AppConst.Volume: argument 1 expected number, got string"),
            std::string::npos);
  EXPECT_NE(Fail("AppConst.Build = 'x'").find("AppConst.Build is read-only"), std::string::npos);
}

TEST_F(BindingTest, BaseClassMembersAreReachable) {
  // The last assertion in the script shows that constructors are not inherited: Dog has its own
  // New, not the one of Animal.
  Run(R"(
    local d = Dog.New()
    assert(d:Speak() == "woof")           -- base function, virtual call
    assert(d.name == "animal" and d.legs == 4)
    d.legs = 3
    d.name = "rex"
    d:Fetch(2)
    assert(d.legs == 3 and d.fetched == 2)
    assert(tostring(d) == "Animal rex", tostring(d))
    assert(Dog.New ~= Animal.New)
  )");
  // The script saw fetched change through Fetch, yet it cannot assign it: read-only limits
  // scripts, not the class's own functions.
  EXPECT_NE(Fail("Dog.New().fetched = 1").find("Dog.fetched is read-only"), std::string::npos);
}

// Derived classes find inherited members in their own tables; registering in
// any order (the base's members after the derived class, an override before
// the base's member) must keep the rules: the nearest class's member wins.
TEST_F(BindingTest, MembersRegisteredAfterTheBaseFollowTheNearestClass) {
  // Building an already registered class again adds to it. Dog gets its Greet first, so the later
  // one from Animal must not overwrite the entry in Dog's table.
  lua::ClassBuilder<Dog>(state_, "Dog").Method("Greet", [](Dog&) { return std::string("dog greets"); });
  lua::ClassBuilder<Animal>(state_, "Animal")
      .Method("Greet", [](Animal&) { return std::string("animal greets"); })
      .Method("Describe", [](Animal& a) { return a.name + " with " + std::to_string(a.legs) + " legs"; })
      .Property("kind", [](Animal&) { return std::string("beast"); }, [](Animal& a, std::string v) { a.name = v; });
  Run(R"(
    local d, a = Dog.New(), Animal.New()
    assert(d:Greet() == "dog greets", "the derived class's own member stays")
    assert(a:Greet() == "animal greets")
    assert(d:Describe() == "animal with 4 legs", "a base method registered later reaches the derived class")
    assert(d.kind == "beast", "and a base property")
    d.kind = "rex"
    assert(d.name == "rex", "and its setter")
  )");
}

// Static getters of numbers are called through the FFI, in the script's
// trace once the JIT compiles the loop: the values, NaN included, and the
// errors, raised where the script read the variable, must be those of the
// plain call, also after the loop was compiled.
TEST_F(BindingTest, StaticNumberGettersReadAndFailAsPlainCalls) {
  // Static so that the getters can use them without captures, and reset below because statics keep
  // their values when the test is repeated in one process.
  static int counter = 0;
  static bool broken = false;
  counter = 0;
  broken = false;
  // The getters cover an int, a double, an enum and a float, plus two ways to fail: a
  // std::exception and a thrown int.
  lua::StaticLibraryBuilder(state_, "Numbers")
      .StaticProperty("counter", [] { return ++counter; })
      .StaticProperty("nan", [] { return std::numeric_limits<double>::quiet_NaN(); })
      .StaticProperty("mood", [] { return Mood::Angry; })
      .StaticProperty("flaky", [] {
        if (broken) throw std::runtime_error("broken");
        return 1.5f;
      })
      .StaticProperty("odd", [] {
        if (broken) throw 3;
        return 2;
      })
      .StaticFunction("Break", [] { broken = true; });
  // 2000 rounds are enough for the JIT to compile the loop. Each read must call the getter once:
  // the values 1 to 2000 add up to 2001000, and a cached or doubled call would change the sum. NaN
  // is recognised by being unequal to itself.
  Run(R"(
    local sum = 0
    for i = 1, 2000 do sum = sum + Numbers.counter end
    assert(sum == 2000 * 2001 / 2, sum)
    local n = Numbers.nan
    assert(n ~= n)
    assert(Numbers.mood == 5 and Numbers.flaky == 1.5)
  )");
  // Confirms from the C++ side that no read was skipped or repeated.
  EXPECT_EQ(counter, 2000);
  std::string error = Fail(
      "local x = 0\n"
      "for i = 1, 2000 do\n"
      "  if i == 1500 then Numbers.Break() end\n"
      "  x = x + Numbers.flaky\n"
      "end\n");
  EXPECT_NE(error.find("test:4: Numbers.flaky: broken"), std::string::npos) << error;
  // The flag is still set from the loop above. A thrown int carries no message, so the error uses
  // a fixed text in its place.
  EXPECT_NE(Fail("local y = Numbers.odd").find("test:1: Numbers.odd: unknown C++ exception"), std::string::npos);
  EXPECT_NE(Fail("Numbers.counter = 1").find("Numbers.counter is read-only"), std::string::npos);
  Run("local n = Numbers.nan assert(n ~= n)");  // no error left behind by the failures
}

// Adds no members, so whatever a script finds on it is inherited from Dog or Animal.
struct Puppy : Dog {};

// Three levels: a member the middle class defines hides the base's from the
// classes below it, whichever is registered first, and registering a member
// again replaces it wherever it was inherited.
TEST_F(BindingTest, AMiddleClassesMemberHidesTheBasesBelowIt) {
  // Puppy is registered before Greet exists anywhere, so both later registrations have to reach
  // down to it. Animal comes last, yet Puppy must keep the Greet of Dog, its nearer base.
  lua::ClassBuilder<Puppy>(state_, "Puppy").BaseClass<Dog>().Constructor<>();
  lua::ClassBuilder<Dog>(state_, "Dog").Method("Greet", [](Dog&) { return std::string("dog greets"); });
  lua::ClassBuilder<Animal>(state_, "Animal")
      .Method("Greet", [](Animal&) { return std::string("animal greets"); })
      .Method("Sleep", [](Animal&) { return std::string("animal sleeps"); });
  Run(R"(
    local p = Puppy.New()
    assert(p:Greet() == "dog greets", p:Greet())
    assert(p:Sleep() == "animal sleeps")
  )");
  // A replaced member must also be replaced where it was inherited. Puppy takes the new Greet from
  // Dog and the new Sleep from Animal, while the new Greet of Animal changes Animal alone.
  lua::ClassBuilder<Dog>(state_, "Dog").Method("Greet", [](Dog&) { return std::string("dog greets again"); });
  lua::ClassBuilder<Animal>(state_, "Animal")
      .Method("Greet", [](Animal&) { return std::string("animal greets again"); })
      .Method("Sleep", [](Animal&) { return std::string("animal sleeps again"); });
  Run(R"(
    local p = Puppy.New()
    assert(p:Greet() == "dog greets again", p:Greet())
    assert(p:Sleep() == "animal sleeps again", p:Sleep())
    assert(Animal.New():Greet() == "animal greets again")
  )");
}

TEST_F(BindingTest, EnumsAreReadOnlyNumbersNestedInTheirClass) {
  // Angry is 5 rather than 2, so numbering the values by position would fail.
  Run(R"(
    assert(Dog.Mood.Calm == 0 and Dog.Mood.Happy == 1 and Dog.Mood.Angry == 5)
    assert(Dog.Mood.IntToEnum(5) == Dog.Mood.Angry)
  )");
  EXPECT_NE(Fail("Dog.Mood.Happy = 3").find("Dog.Mood.Happy is read-only"), std::string::npos);
  // A dotted class name is reached through nested tables, here FakeOperation inside vesk.
  Run("assert(vesk.FakeOperation.New().done == false)");
}

TEST_F(BindingTest, ValuesConvertBothWays) {
  // Add works by component: 1 + 0.5 = 1.5, 2 + 0 = 2 and 3 - 3 = 0. Half(3) returns an empty
  // optional, which reads as nil, and Half() shows that an optional argument may be left out. The
  // zero byte in Bytes must not cut the string short.
  Run(R"(
    local v = Geometry.Add({x = 1, y = 2, z = 3}, {x = 0.5, y = 0, z = -3})
    assert(v.x == 1.5 and v.y == 2 and v.z == 0)
    local d = Geometry.Double({1, 2, 3})
    assert(#d == 3 and d[3] == 6)
    local l = Geometry.Lengths({"ab", "abcd"})
    assert(l.ab == 2 and l.abcd == 4)
    assert(Geometry.Half(4) == 2 and Geometry.Half(3) == nil and Geometry.Half() == nil)
    assert(Geometry.Bytes("a\0b") == "b\0a")
    local c = Geometry.Dim({r = 1, g = 0.5, b = 0, a = 1})
    assert(c.r == 0.5 and c.g == 0.25 and c.a == 1)
  )");
}

TEST_F(BindingTest, StringsViewsAndAnyValues) {
  // Size takes a view, so it counts 3 bytes in "a\0b", where a C string would end at the zero. A
  // lua::Ref parameter accepts any value and reads as nil when the argument is left out.
  lua::StaticLibraryBuilder(state_, "Text")
      .StaticFunction("Upper", [](const char* s) { return std::string(s) + "!"; })
      .StaticFunction("Size", [](std::string_view s) { return s.size(); })
      .StaticFunction("TypeOf", [](const lua::Ref& v) { return std::string(lua_typename(nullptr, v.type())); })
      .StaticFunction("Echo", [](lua::Ref v) { return v; });
  Run(R"(
    assert(Text.Upper("hi") == "hi!" and Text.Size("a\0b") == 3)
    assert(Text.TypeOf(nil) == "nil" and Text.TypeOf({}) == "table" and Text.TypeOf() == "nil")
    local t = {}
    assert(Text.Echo(t) == t and Text.Echo(print) == print and Text.Echo() == nil)
  )");
}

TEST_F(BindingTest, HandlesOfDestroyedObjectsFailCleanly) {
  // The handles are globals on purpose: later chunks must still reach them after the objects are
  // gone.
  Run(R"(
    node = GameObject.New("hero")
    probe = node:AddProbe()
    probe:Hit(2)
    assert(probe.hits == 2)
    assert(probe.gameObject == node)
    assert(node:GetProbe() == probe)
    assert(rawequal(node:GetProbe(), probe))   -- one box per object
    assert(not EngineObjExtention.IsNull(probe))
    assert(EngineObjExtention.IsNull(nil))
  )");
  engine::Node* node = engine::Node::Find("hero");
  ASSERT_NE(node, nullptr);
  node->Destroy();
  // One step lets the destruction finish, which the check below confirms before the stale handles
  // are tried.
  player_.Step(1);
  ASSERT_EQ(engine::Node::Find("hero"), nullptr);

  EXPECT_NE(Fail("probe:Hit(1)").find("Probe.Hit: attempt to use a destroyed Probe"), std::string::npos);
  EXPECT_NE(Fail("return probe.hits").find("attempt to use a destroyed Probe"), std::string::npos);
  EXPECT_NE(Fail("node.name = 'x'").find("attempt to use a destroyed GameObject"), std::string::npos);
  // No member is called whatever, but the destroyed object is reported first, ahead of the unknown
  // name.
  EXPECT_NE(Fail("return probe.whatever").find("attempt to use a destroyed Probe"), std::string::npos);
  // Two destroyed handles compare equal even across types, because both read as nil, while a live
  // object differs from a destroyed one.
  Run(R"(
    assert(EngineObjExtention.IsNull(probe) and EngineObjExtention.IsNull(node))
    assert(tostring(probe) == "null")
    assert(Probe.IsNone(probe))              -- a destroyed object passes as nil
    local other = GameObject.New("other")
    assert(other ~= node)
    assert(probe == node)                    -- both read as nil
  )");
}

TEST_F(BindingTest, EqualityIsIdentityOfTheObject) {
  engine::Node* a = engine::Node::Create("a");
  Probe* p = a->AddComponent<Probe>();
  lua_State* L = state_.L();
  lua::Stack<Probe*>::Push(L, p);
  lua_setglobal(L, "p1");
  // A second box for the same object: forget the cached one first.
  lua_rawgeti(L, LUA_REGISTRYINDEX, lua::Data(L)->cacheRef);
  // This empty table becomes the metatable of the old cache and replaces the one that made it
  // weak.
  lua_newtable(L);
  lua_setmetatable(L, -2);  // no longer weak, so clearing entries is safe
  lua_pop(L, 1);
  // Points the cache at a new empty table, so the next push finds no box for the object and has to
  // make another.
  lua::Data(L)->cacheRef = [L] {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
  }();
  // Pushed through its base pointer, yet the box must still count as a Probe, because the script
  // passes it to Probe.Same.
  lua::Stack<engine::Component*>::Push(L, p);
  lua_setglobal(L, "p2");
  // The rawequal check proves that there really are two boxes; with a single one the equality
  // below would hold trivially.
  Run(R"(
    assert(not rawequal(p1, p2))
    assert(p1 == p2 and Probe.Same(p1, p2))
    assert(p1 ~= GameObject.New("b"):AddProbe())
  )");
}

TEST_F(BindingTest, ShellOwnedObjectsReadAsDestroyedOnceReleased) {
  struct Session {
    int id = 5;
  };
  // With LuaOwns(false), a shared_ptr handed to Lua does not keep the object alive, so the
  // script's handle depends on the C++ owner.
  lua::ClassBuilder<Session>(state_, "Session").LuaOwns(false).ReadOnly("id", &Session::id);
  lua::StaticLibraryBuilder(state_, "Sessions").StaticFunction("Copy", [] { return Session{9}; });
  Run("copy = Sessions.Copy()");  // a returned copy belongs to Lua
  auto s = std::make_shared<Session>();
  lua::Stack<std::shared_ptr<Session>>::Push(state_.L(), s);
  lua_setglobal(state_.L(), "session");
  Run("assert(session.id == 5)");
  // Drops the only C++ owner. If Lua held a share as well, id would still be readable here.
  s.reset();
  EXPECT_NE(Fail("return session.id").find("attempt to use a destroyed Session"), std::string::npos);
  Run("assert(EngineObjExtention.IsNull(session))");
  // A full collection must not touch the copy, which Lua owns and the global still refers to.
  Run("collectgarbage() assert(copy.id == 9)");
}

TEST_F(BindingTest, RegistryDescribesTheSurface) {
  std::ostringstream md;
  state_.registry().WriteMarkdown(md);
  std::string text = md.str();
  // The text gives types as scripts see them, so an int32 parameter shows as number, and "?" marks
  // an optional one. Parameter names appear only where they were registered: WriteInt32 shows key
  // and value, Half only the type.
  for (const char* line : {"## NetWriter (class)", "- `NetWriter:WriteInt32(key: string, value: number)` — function",
                           "- `NetWriter.New() -> NetWriter` — constructor", "- `NetWriter.MsgId : number` — read-only variable",
                           "- `NetWriter.IsSocket : boolean` — variable", "## Dog (class, base Animal)",
                           "## Dog.Mood (enum)", "- `Dog.Mood.Angry : = 5` — enum value",
                           "- `Geometry.Half(number?) -> number?` — static function",
                           "- `Emitter.IntDelegate(fn: function) -> function` — delegate type"}) {
    // Prints the whole generated text on failure, so a small change in wording is easy to spot.
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

}  // namespace
}  // namespace luatest

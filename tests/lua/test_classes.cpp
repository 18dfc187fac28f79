/*
 * Binds the test classes of the header, and a few engine types, to names in a Lua state. Each
 * builder chain names one Lua class, enum or library and adds its members one call at a time, from
 * member pointers where the C++ signature fits and from small lambdas where it needs adapting. The
 * Lua name may differ from the C++ one, as with engine::Node, which scripts see as GameObject.
 * RegisterTestClasses has to run on a state before scripts in it use these names.
 */
#include "test_classes.h"

#include "engine/node.h"
#include "lua/class_builder.h"

namespace luatest {

void RegisterTestClasses(lua::State& state) {
  // MsgId is given a getter and no setter, and text is exposed as ReadOnly under the name Text, so
  // scripts change the text only through the write functions. Version is a static member but is
  // added with Function like the instance methods.
  lua::ClassBuilder<NetWriter>(state, "NetWriter")
      .Constructor<>()
      .Function("WriteInt32", &NetWriter::WriteInt32)
      .Function("WriteString", &NetWriter::WriteString)
      .Function("Fail", &NetWriter::Fail)
      .Function("Version", &NetWriter::Version)
      .Property("MsgId", &NetWriter::MsgId)
      .ReadOnly("Text", &NetWriter::text)
      .Variable("IsSocket", &NetWriter::isSocket);

  lua::ClassBuilder<Animal>(state, "Animal")
      .Constructor<>()
      .Function("Speak", &Animal::Speak)
      .Variable("name", &Animal::name)
      .Variable("legs", &Animal::legs)
      .ToString([](const Animal& a) { return "Animal " + a.name; });
  // Speak, name and legs are not repeated here. They reach Dog through BaseClass, and the virtual
  // Speak then answers with Dog's own text.
  lua::ClassBuilder<Dog>(state, "Dog").BaseClass<Animal>().Constructor<>().Function("Fetch", &Dog::Fetch).ReadOnly("fetched", &Dog::fetched);
  // The dotted name places the enum below Dog, so scripts write Dog.Mood.Happy.
  lua::EnumBuilder<Mood>(state, "Dog.Mood").Value("Calm", Mood::Calm).Value("Happy", Mood::Happy).Value("Angry", Mood::Angry);

  // Nodes are made by Node::Create rather than by a bound constructor, so New supplies a factory
  // for GameObject(name). activeSelf can only be read, and changing it goes through SetActive.
  lua::ClassBuilder<engine::Node>(state, "GameObject")
      .Property("name", &engine::Node::name, &engine::Node::SetName)
      .Property("activeSelf", &engine::Node::activeSelf)
      .Function("SetActive", &engine::Node::SetActive)
      .New([](const std::string& name) { return engine::Node::Create(name); })
      .Method("AddProbe", [](engine::Node& n) { return n.AddComponent<Probe>(); })
      .Method("GetProbe", [](engine::Node& n) { return n.GetComponent<Probe>(); });
  lua::ClassBuilder<engine::Component>(state, "Component").Property("gameObject", &engine::Component::node);
  // Same and IsNone do their comparison in C++, so they show which pointer a Lua value turns into:
  // two values for one probe must give equal pointers, and a value without a probe must give
  // nullptr.
  lua::ClassBuilder<Probe>(state, "Probe")
      .BaseClass<engine::Component>()
      .Function("Hit", &Probe::Hit)
      .ReadOnly("hits", &Probe::hits)
      .StaticFunction("Same", [](Probe* a, Probe* b) { return a == b; })
      .StaticFunction("IsNone", [](Probe* p) { return p == nullptr; });

  // The three callback members use different C++ types, std::function with and without a result
  // and engine::Delegate, so that assigning a Lua function is tried for each.
  lua::ClassBuilder<Emitter>(state, "Emitter")
      .Constructor<>()
      .Function("Add", &Emitter::Add)
      .Function("Remove", &Emitter::Remove)
      .Function("Invoke", &Emitter::Invoke)
      .Variable("onDone", &Emitter::onDone)
      .Variable("onProbe", &Emitter::onProbe)
      .Variable("transform", &Emitter::transform)
      .DelegateType("IntDelegate");

  lua::ClassBuilder<FakeOperation>(state, "vesk.FakeOperation")
      .Constructor<>()
      .Variable("done", &FakeOperation::done);

  lua::StaticLibraryBuilder(state, "Geometry")
      .StaticFunction("Add", &Geometry::Add)
      .StaticFunction("Double", &Geometry::Double)
      .StaticFunction("Lengths", &Geometry::Lengths)
      .StaticFunction("Half", &Geometry::Half)
      .StaticFunction("Bytes", &Geometry::Bytes)
      .StaticFunction("Dim", &Geometry::Dim)
      .Constant("Pi", 3.5);

  // A raw function works on the Lua stack itself and so sees its argument before it is converted
  // to a C++ type.
  lua::StaticLibraryBuilder(state, "EngineObjExtention")
      .RawFunction(
          "IsNull",
          [](lua_State* L) -> int {
            // Index 1 is the first argument. The returned 1 tells Lua how many values on top of
            // the stack are results.
            lua_pushboolean(L, lua::IsNullObject(L, 1));
            return 1;
          },
          "(object) -> boolean");
}

}  // namespace luatest

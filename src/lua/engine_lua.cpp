/*
 * Makes the engine's scene nodes, components, clock, input, application, screen and stored
 * settings usable from Lua, then lets the curve, UI and tween modules add their classes. The
 * bindings are small lambdas that read state at call time: those of nodes and components act on
 * the object passed in, while those of Time, Input, Application, Screen and PlayerPrefs go through
 * CurrentPlayer(), so no player is kept here. Functions that inspect the raw Lua arguments
 * themselves are plain C functions added with RawFunction, and SelfNode checks the arguments for
 * the ones called on a node.
 */
#include "lua/engine_lua.h"

#include <typeinfo>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "lua/curve_lua.h"
#include "lua/tween_lua.h"
#include "lua/ui_lua.h"

namespace lua {
namespace {

// Looks the player up anew at each call, so a script reads whichever player is current at that
// moment. Throwing instead of returning null lets the lambdas below chain calls such as
// time().deltaTime without a check of their own.
engine::Player& CurrentPlayer() {
  engine::Player* p = engine::Player::Current();
  if (!p) throw std::runtime_error("no player is running");
  return *p;
}

// Destroys any scene object or component at the end of the frame; nil and
// destroyed objects are ignored.
int DestroyObject(lua_State* L) {
  // Only a box of kind kHandle holds a reference that can be resolved to a scene object. Any other
  // box, and an argument that gives no box at all, is passed over without an error.
  Box* b = ToBox(L, 1);
  if (b && b->kind == Box::kHandle) engine::Destroy(engine::ResolveObject(b->ref));
  return 0;
}

// The node a method was called on; raises an error naming `function` for
// anything else, or when the first argument is not a text.
engine::Node* SelfNode(lua_State* L, const char* function) {
  // A null result has two causes, and this flag tells them apart: a script holding a stale object
  // is told that it was destroyed, instead of getting a puzzling type mismatch.
  bool destroyed = false;
  engine::Node* self = ToObject<engine::Node>(L, 1, &destroyed);
  if (!self) {
    if (destroyed) luaL_error(L, "attempt to use a destroyed GameObject");
    // luaL_error does not return, so self is never null past this block. Writing
    // node.GetComponent("Text") with a dot puts the string in the place of self and ends here with
    // "got string", hence the hint about ':'.
    luaL_error(L, "%s: self expected GameObject, got %s (call it with ':')", function, luaL_typename(L, 1));
  }
  // Compares the exact type, so a number is refused although Lua could convert it to text. Callers
  // rely on this check when they use lua_tostring(L, 2) without testing for null.
  if (lua_type(L, 2) != LUA_TSTRING)
    luaL_error(L, "%s: argument 1 expected string, got %s", function, luaL_typename(L, 2));
  return self;
}

// GameObject.Find(name) searches the scene; node:Find(path) (the transform's
// form) searches below the node. One table serves both, as one class plays
// both roles here.
int FindNode(lua_State* L) {
  // The first argument picks the form: GameObject.Find("Main") has a string there,
  // node:Find("a/b") has the node there and the string second. Anything else goes on to SelfNode,
  // which raises the error.
  if (lua_type(L, 1) == LUA_TSTRING) {
    Stack<engine::Node*>::Push(L, engine::Node::Find(lua_tostring(L, 1)));
    return 1;
  }
  engine::Node* self = SelfNode(L, "GameObject.Find");
  Stack<engine::Node*>::Push(L, self->FindChild(lua_tostring(L, 2)));
  return 1;
}

// node:GetComponent("ParamSet"): the first live component of that type name, or nil.
// Whether the component is a `name`: its own type, or a script class it
// derives from (a RichText is a Text).
bool IsA(const StateData* data, engine::Component& c, const std::string& name) {
  // The component's own type name is tried first, so a component matches by that name even when no
  // script class is registered for its type.
  if (name == c.TypeName()) return true;
  // typeid on the reference gives the dynamic type, so the walk starts at the most derived class
  // and climbs through `base` until a name matches or the chain ends. Names are compared exactly,
  // including letter case.
  for (const ClassInfo* cls = FindClassByType(data, typeid(c)); cls; cls = cls->base)
    if (cls->name == name) return true;
  return false;
}

// Tries the components in index order, so when several match, the one with the lowest index is
// returned. Asking for a base class name can therefore give a component of a derived type.
int GetComponentByName(lua_State* L) {
  engine::Node* self = SelfNode(L, "GameObject.GetComponent");
  const std::string name = lua_tostring(L, 2);
  const StateData* data = Data(L);
  for (size_t i = 0; i < self->componentCount(); ++i) {
    engine::Component* c = self->GetComponentAt(i);
    // A slot may be null, and a component waiting for destruction can still be in the list.
    // Without these tests a script could get back a component it has just destroyed.
    if (c && !c->destroyPending() && IsA(data, *c, name)) {
      Stack<engine::Component*>::Push(L, c);
      return 1;
    }
  }
  lua_pushnil(L);
  return 1;
}

// node:AddComponent("ParamSet"): a new component of a type node templates know.
int AddComponentByName(lua_State* L) {
  engine::Node* self = SelfNode(L, "GameObject.AddComponent");
  const engine::TemplateRegistry::ComponentType* type = engine::TemplateRegistry::Default().Find(lua_tostring(L, 2));
  // An unknown type name is an error here, whereas GetComponent answers nil for one: a missing
  // component is a normal result, but one that cannot be created is a mistake in the script.
  if (!type) return luaL_error(L, "GameObject.AddComponent: no component type '%s'", lua_tostring(L, 2));
  Stack<engine::Component*>::Push(L, type->add(*self));
  return 1;
}

// One node serves as both game object and transform, so `transform` and `gameObject` return the
// node itself and node.transform.position equals node.position. A new member of either role
// belongs in this one table.
void RegisterNode(State& s) {
  // Properties given a single lambda have no setter: activeSelf changes through SetActive and
  // parent through SetParent. New without a name uses "New Game Object". GetChild answers null for
  // a negative index before the cast to size_t, which would turn -1 into a huge index.
  ClassBuilder<engine::Node>(s, "GameObject")
      .New([](std::optional<std::string> name) { return engine::Node::Create(name.value_or("New Game Object")); })
      .RawFunction("Find", &FindNode, "(string) or (self, path) -> GameObject")
      .RawFunction("Destroy", &DestroyObject, "(object)")
      .Property("name", [](engine::Node& n) { return n.name(); }, [](engine::Node& n, std::string v) { n.SetName(v); })
      .Property("activeSelf", [](engine::Node& n) { return n.activeSelf(); })
      .Property("activeInHierarchy", [](engine::Node& n) { return n.activeInHierarchy(); })
      .Method("SetActive", [](engine::Node& n, bool v) { n.SetActive(v); })
      .Property("layer", [](engine::Node& n) { return n.layer(); }, [](engine::Node& n, int v) { n.SetLayer(v); })
      .Property("tag", [](engine::Node& n) { return n.tag(); }, [](engine::Node& n, std::string v) { n.SetTag(v); })
      .Property("transform", [](engine::Node& n) { return &n; })
      .Property("gameObject", [](engine::Node& n) { return &n; })
      .Property("position", [](engine::Node& n) { return n.position(); },
                [](engine::Node& n, engine::Vec3 v) { n.SetPosition(v); })
      .Property("localPosition", [](engine::Node& n) { return n.localPosition(); },
                [](engine::Node& n, engine::Vec3 v) { n.SetLocalPosition(v); })
      .Property("localScale", [](engine::Node& n) { return n.localScale(); },
                [](engine::Node& n, engine::Vec3 v) { n.SetLocalScale(v); })
      .Property("rotation", [](engine::Node& n) { return n.rotation(); },
                [](engine::Node& n, engine::Quat v) { n.SetRotation(v); })
      .Property("localRotation", [](engine::Node& n) { return n.localRotation(); },
                [](engine::Node& n, engine::Quat v) { n.SetLocalRotation(v); })
      .Property("forward", [](engine::Node& n) { return n.forward(); })
      .Property("right", [](engine::Node& n) { return n.right(); })
      .Property("up", [](engine::Node& n) { return n.up(); })
      .Property("parent", [](engine::Node& n) { return n.parent(); })
      .Method("SetParent", [](engine::Node& n, engine::Node* parent, std::optional<bool> keepWorld) {
        // The second argument may be left out and then counts as true, so a script has to pass
        // false explicitly to turn keepWorld off.
        n.SetParent(parent, keepWorld.value_or(true));
      })
      .Property("childCount", [](engine::Node& n) { return static_cast<int>(n.childCount()); })
      .Method("GetChild", [](engine::Node& n, int i) { return i < 0 ? nullptr : n.GetChild(static_cast<size_t>(i)); })
      .Method("DontDestroyOnLoad", [](engine::Node& n) { n.DontDestroyOnLoad(); })
      .RawFunction("GetComponent", &GetComponentByName, "(self, string) -> Component")
      .RawFunction("AddComponent", &AddComponentByName, "(self, string) -> Component")
      .ToString([](engine::Node& n) { return n.name() + " (GameObject)"; });
  // Both names lead to the owning node, so component.transform.position reads the same value as
  // component.gameObject.position.
  ClassBuilder<engine::Component>(s, "Component")
      .Property("gameObject", [](engine::Component& c) { return c.node(); })
      .Property("transform", [](engine::Component& c) { return c.node(); });
  // Names Component, registered just above, as its base, so gameObject and transform are not
  // repeated here.
  ClassBuilder<engine::Behaviour>(s, "Behaviour")
      .BaseClass<engine::Component>()
      .Property("enabled", [](engine::Behaviour& b) { return b.enabled(); },
                [](engine::Behaviour& b, bool v) { b.SetEnabled(v); })
      .Property("isActiveAndEnabled", [](engine::Behaviour& b) { return b.isActiveAndEnabled(); });
}

// Time and Input ask the current player on each access, so using them while none is running ends
// in the exception from CurrentPlayer rather than an old value. Of all their properties only
// timeScale and acceleration can be written.
void RegisterTimeAndInput(State& s) {
  // A negative timeScale is stored as 0 and there is no upper limit: writing -0.5 stores 0,
  // writing 3 stores 3.
  StaticLibraryBuilder(s, "Time")
      .StaticProperty("deltaTime", [] { return CurrentPlayer().time().deltaTime; })
      .StaticProperty("unscaledDeltaTime", [] { return CurrentPlayer().time().unscaledDeltaTime; })
      .StaticProperty("fixedDeltaTime", [] { return CurrentPlayer().time().fixedDeltaTime; })
      .StaticProperty("time", [] { return CurrentPlayer().time().time; })
      .StaticProperty("unscaledTime", [] { return CurrentPlayer().time().unscaledTime; })
      .StaticProperty("realtimeSinceStartup", [] { return CurrentPlayer().time().realtimeSinceStartup; })
      .StaticProperty("frameCount", [] { return CurrentPlayer().time().frameCount; })
      .StaticProperty("timeScale", [] { return CurrentPlayer().time().timeScale; },
                      [](float v) { CurrentPlayer().time().timeScale = v < 0 ? 0 : v; });
  StaticLibraryBuilder(s, "Input")
      .StaticFunction("GetKey", [](int code) { return CurrentPlayer().input().GetKey(code); })
      .StaticFunction("GetKeyDown", [](int code) { return CurrentPlayer().input().GetKeyDown(code); })
      .StaticFunction("GetKeyUp", [](int code) { return CurrentPlayer().input().GetKeyUp(code); })
      .StaticFunction("GetMouseButton", [](int b) { return CurrentPlayer().input().GetMouseButton(b); })
      .StaticFunction("GetMouseButtonDown", [](int b) { return CurrentPlayer().input().GetMouseButtonDown(b); })
      .StaticFunction("GetMouseButtonUp", [](int b) { return CurrentPlayer().input().GetMouseButtonUp(b); })
      .StaticProperty("mousePosition", [] { return CurrentPlayer().input().mousePosition(); })
      .StaticProperty("mouseScrollDelta", [] { return CurrentPlayer().input().mouseScrollDelta(); })
      .StaticProperty("anyKeyDown", [] { return CurrentPlayer().input().anyKeyDown(); })
      // Writable: desktops have no sensor, so tests and scripts stand in for it.
      .StaticProperty("acceleration", [] { return CurrentPlayer().input().acceleration(); },
                      [](engine::Vec3 a) { CurrentPlayer().input().SetAcceleration(a); });
  // These constants need no player. Three keys have names here, but the key functions above take a
  // plain int, so a script can also pass a code that has no name in this table.
  StaticLibraryBuilder(s, "KeyCode")
      .Constant("Escape", engine::KeyCode::Escape)
      .Constant("Return", engine::KeyCode::Return)
      .Constant("Space", engine::KeyCode::Space);
}

void RegisterApplication(State& s) {
  // The script name IPhonePlayer stands for the engine's IOS value; the other names are the same
  // on both sides.
  EnumBuilder<engine::RuntimePlatform>(s, "RuntimePlatform")
      .Value("Desktop", engine::RuntimePlatform::Desktop)
      .Value("Android", engine::RuntimePlatform::Android)
      .Value("IPhonePlayer", engine::RuntimePlatform::IOS)
      .Value("Editor", engine::RuntimePlatform::Editor);
  EnumBuilder<engine::NetworkReachability>(s, "NetworkReachability")
      .Value("NotReachable", engine::NetworkReachability::NotReachable)
      .Value("ReachableViaCarrierDataNetwork", engine::NetworkReachability::ReachableViaCarrierDataNetwork)
      .Value("ReachableViaLocalAreaNetwork", engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // Of these properties only runInBackground has a setter; the rest are read from the player's
  // application object at each access.
  StaticLibraryBuilder(s, "Application")
      .StaticProperty("platform", [] { return CurrentPlayer().application().platform(); })
      .StaticProperty("isMobilePlatform", [] { return CurrentPlayer().application().isMobilePlatform(); })
      .StaticProperty("isEditor", [] { return CurrentPlayer().application().isEditor(); })
      .StaticProperty("dataPath", [] { return CurrentPlayer().application().dataPath(); })
      .StaticProperty("streamingAssetsPath", [] { return CurrentPlayer().application().streamingAssetsPath(); })
      .StaticProperty("persistentDataPath", [] { return CurrentPlayer().application().persistentDataPath(); })
      .StaticProperty("version", [] { return CurrentPlayer().application().version(); })
      .StaticProperty("isFocused", [] { return CurrentPlayer().application().isFocused(); })
      .StaticProperty("internetReachability", [] { return CurrentPlayer().application().internetReachability(); })
      .StaticProperty("runInBackground", [] { return CurrentPlayer().application().runInBackground(); },
                      [](bool v) { CurrentPlayer().application().SetRunInBackground(v); })
      .StaticFunction("Quit", [] { CurrentPlayer().application().Quit(); })
      .StaticFunction("OpenURL", [](const std::string& url) { CurrentPlayer().application().OpenURL(url); });
  // Width and height come from the player itself, while sleepTimeout is read from and written to
  // its application object; scripts see them side by side in one table.
  StaticLibraryBuilder(s, "Screen")
      .StaticProperty("width", [] { return CurrentPlayer().screenWidth(); })
      .StaticProperty("height", [] { return CurrentPlayer().screenHeight(); })
      .StaticProperty("sleepTimeout", [] { return CurrentPlayer().application().sleepTimeout(); },
                      [](int v) { CurrentPlayer().application().SetSleepTimeout(v); });
  StaticLibraryBuilder(s, "PlayerPrefs")
      .StaticFunction("GetInt", [](const std::string& k, std::optional<int> d) {
        // A default that is left out is filled in before the store is asked: GetInt("coins")
        // passes 0, GetInt("coins", 5) passes 5. GetFloat works the same way.
        return CurrentPlayer().prefs().GetInt(k, d.value_or(0));
      })
      .StaticFunction("SetInt", [](const std::string& k, int v) { CurrentPlayer().prefs().SetInt(k, v); })
      .StaticFunction("GetFloat", [](const std::string& k, std::optional<float> d) {
        return CurrentPlayer().prefs().GetFloat(k, d.value_or(0));
      })
      .StaticFunction("SetFloat", [](const std::string& k, float v) { CurrentPlayer().prefs().SetFloat(k, v); })
      .StaticFunction("GetString", [](const std::string& k, std::optional<std::string> d) {
        return CurrentPlayer().prefs().GetString(k, d.value_or(""));
      })
      .StaticFunction("SetString", [](const std::string& k, const std::string& v) {
        CurrentPlayer().prefs().SetString(k, v);
      })
      .StaticFunction("HasKey", [](const std::string& k) { return CurrentPlayer().prefs().HasKey(k); })
      .StaticFunction("DeleteKey", [](const std::string& k) { CurrentPlayer().prefs().DeleteKey(k); })
      .StaticFunction("DeleteAll", [] { CurrentPlayer().prefs().DeleteAll(); })
      .StaticFunction("Save", [] { CurrentPlayer().prefs().Save(); });
}

}  // namespace

// The node, component and behaviour classes are registered first, so they are in place when the
// curve, UI and tween modules run. Keep a class that builds on another after the one it builds on.
void RegisterEngineClasses(State& state) {
  RegisterNode(state);
  RegisterTimeAndInput(state);
  RegisterApplication(state);
  RegisterCurveClasses(state);
  RegisterUiClasses(state);
  RegisterTweenClasses(state);
}

}  // namespace lua

// Scene management, the built-in resources and node templates, for scripts.
#include <stdexcept>

#include "engine/audio/audio_clip.h"
#include "engine/node.h"
#include "engine/render/texture.h"
#include "engine/scenes/resources.h"
#include "engine/scenes/scene_manager.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"

namespace lua {
namespace {

using namespace engine;

// Looks the manager up afresh on each use, so the bindings below keep no reference to it between
// calls.
SceneManager& Scenes() { return Running(SceneManager::Get()); }

using SceneHandler = Delegate<void(const Scene&, LoadSceneMode)>;
using UnloadHandler = Delegate<void(const Scene&)>;

// Resources.Load(path [, type]): the resource as its own class, or nil (with a warning).
int LoadResource(lua_State* L) {
  // The exact type is tested because lua_isstring also accepts numbers. Both argument checks come
  // before any C++ object with a destructor exists, since luaL_error leaves the function by a jump
  // and doesn't return here.
  if (lua_type(L, 1) != LUA_TSTRING)
    return luaL_error(L, "Resources.Load: argument 1 expected string, got %s", luaL_typename(L, 1));
  if (!lua_isnoneornil(L, 2) && lua_type(L, 2) != LUA_TSTRING)
    return luaL_error(L, "Resources.Load: argument 2 expected string?, got %s", luaL_typename(L, 2));
  // Both pointers belong to Lua strings and stay valid because the arguments remain on the stack
  // for the whole call. An absent or nil type becomes an empty string.
  const char* path = lua_tostring(L, 1);
  const char* type = lua_isnoneornil(L, 2) ? "" : lua_tostring(L, 2);
  std::string error;
  std::optional<Resource> r = Resources::Load(path, type, error);
  // A failed load isn't a Lua error: the script gets nil and the reason goes to the log, so
  // callers have to test the result.
  if (!r) {
    LogUtils::LogWarning("Resources.Load: {0}", error);
    lua_pushnil(L);
    return 1;
  }
  // The first pointer that is set decides the class the script sees, in the order texture, audio,
  // template. Text is the fallback and is pushed without a test, so a new kind of resource needs
  // its own branch before it.
  if (r->texture) Stack<std::shared_ptr<Texture2D>>::Push(L, r->texture);
  else if (r->audio) Stack<std::shared_ptr<AudioClip>>::Push(L, r->audio);
  else if (r->nodeTemplate) Stack<std::shared_ptr<NodeTemplate>>::Push(L, r->nodeTemplate);
  else Stack<std::shared_ptr<TextResource>>::Push(L, r->text);
  return 1;
}

}  // namespace

void RegisterSceneClasses(State& s) {
  EnumBuilder<LoadSceneMode>(s, "LoadSceneMode")
      .Value("Single", LoadSceneMode::Single)
      .Value("Additive", LoadSceneMode::Additive);
  ClassBuilder<Scene>(s, "Scene")
      .ReadOnly("name", &Scene::name)
      .ReadOnly("handle", &Scene::handle)
      .Property("isLoaded", [](Scene& sc) { return sc.isLoaded(); })
      .Property("rootCount", [](Scene& sc) { return sc.rootCount(); })
      .Method("IsValid", [](Scene& sc) { return sc.IsValid(); })
      .Method("GetRootGameObjects", [](Scene& sc) {
        // The engine call fills a vector passed by reference, so the lambda supplies one and
        // returns it by value as the script's list.
        std::vector<Node*> roots;
        sc.GetRootGameObjects(roots);
        return roots;
      });
  StaticLibraryBuilder(s, "SceneManager")
      // Loads at once; raises naming the scene when it cannot be found or built.
      .StaticFunction("LoadScene", [](const std::string& name, std::optional<int> mode) {
        // Only mode 1 selects Additive. A missing mode counts as 0 and gives Single, as does any
        // other number, for example 2. The engine call reports failure through its result and the
        // error text, which is turned into an exception here.
        std::string error;
        if (!Scenes().LoadScene(name, mode.value_or(0) == 1 ? LoadSceneMode::Additive : LoadSceneMode::Single, &error))
          throw std::runtime_error(error);
      })
      .StaticFunction("UnloadScene", [](const std::string& name) { return Scenes().UnloadScene(name); })
      .StaticFunction("GetActiveScene", [] { return Scenes().GetActiveScene(); })
      .StaticFunction("SetActiveScene", [](Scene& sc) { return Scenes().SetActiveScene(sc); })
      .StaticFunction("GetSceneByName", [](const std::string& name) { return Scenes().GetSceneByName(name); })
      .StaticFunction("GetSceneAt", [](int i) { return Scenes().GetSceneAt(i); })
      .StaticProperty("sceneCount", [] { return Scenes().sceneCount(); })
      .StaticFunction("AddSceneLoadedListener", [](SceneHandler h) {
        // An empty delegate is refused at registration, where the script's mistake is, and not
        // later when a scene event would call it. The unloaded listeners below keep the same rule.
        if (!h) throw std::runtime_error("a function is needed");
        Scenes().sceneLoaded.Add(std::move(h));
      })
      .StaticFunction("RemoveSceneLoadedListener", [](SceneHandler h) { Scenes().sceneLoaded.Remove(h); })
      .StaticFunction("AddSceneUnloadedListener", [](UnloadHandler h) {
        if (!h) throw std::runtime_error("a function is needed");
        Scenes().sceneUnloaded.Add(std::move(h));
      })
      .StaticFunction("RemoveSceneUnloadedListener", [](UnloadHandler h) { Scenes().sceneUnloaded.Remove(h); });

  // Both properties read the same stored content, as a string and as a list of byte values. Each
  // read makes a new copy, so a script that loops over the content does better to keep it in a
  // local.
  ClassBuilder<TextResource>(s, "TextResource")
      .ReadOnly("name", &TextResource::name)
      .Property("text", [](TextResource& t) { return t.bytes; })
      .Property("bytes", [](TextResource& t) { return std::vector<uint8_t>(t.bytes.begin(), t.bytes.end()); });
  ClassBuilder<NodeTemplate>(s, "NodeTemplate")
      .Property("name", [](NodeTemplate& t) { return t.name(); })
      // Builds the template's tree under `parent` (a new root when nil).
      .Method("Instantiate", [](NodeTemplate& t, Node* parent) { return Instantiate(t, parent); });
  // Load is bound as a raw function because its result class is known only after loading. No C++
  // return type can describe that, hence the signature given as text.
  StaticLibraryBuilder(s, "Resources")
      .RawFunction("Load", &LoadResource, "(string, string?) -> Texture2D, AudioClip, NodeTemplate or TextResource");
}

}  // namespace lua

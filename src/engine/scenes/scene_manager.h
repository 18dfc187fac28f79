#pragma once
// Scenes: named sets of root nodes built from node templates. The player
// starts in one scene holding every root that no load made; loading a scene
// singly destroys the roots of every scene (except those kept with
// DontDestroyOnLoad) and makes it the only and active one, loading it
// additively adds its roots beside the others. Scene templates come from a
// source the shell installs (the loaded bundles, then the built-in resources).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"

namespace engine {

class NodeTemplate;

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct Scene {
  int handle = 0;  // 0: no scene
  std::string name;
  bool isLoaded() const;
  bool IsValid() const { return handle != 0; }
  void GetRootGameObjects(std::vector<Node*>& out) const;
  int rootCount() const;
  bool operator==(const Scene& o) const { return handle == o.handle; }
};

class SceneManager {
 public:
  // Finds the template of a scene by name; nullopt and `error` set when no
  // source has it.
  using Source = std::function<std::shared_ptr<NodeTemplate>(const std::string& name, std::string& error)>;

  // The current player's manager, made on first use; null without a player.
  static SceneManager* Get();

  // Where scenes are looked for before the built-in resources'
  // "Scenes/<name>.scene": the loaded bundles, as the shell installs at start.
  static void SetBundleSource(Source source);

  // Builds the scene now. False, with `error` and a log line, when its
  // template cannot be found or built; nothing is unloaded then.
  bool LoadScene(const std::string& name, LoadSceneMode mode, std::string* error = nullptr);
  // Destroys the scene's roots (at the end of the frame). False when it is
  // not loaded, or it is the only scene.
  bool UnloadScene(const std::string& name);
  Scene GetActiveScene() const;
  bool SetActiveScene(const Scene& scene);
  Scene GetSceneByName(const std::string& name) const;
  int sceneCount() const;
  Scene GetSceneAt(int index) const;

  // Sent after a scene's roots are built, before their first Start.
  HandlerChain<const Scene&, LoadSceneMode> sceneLoaded;
  HandlerChain<const Scene&> sceneUnloaded;
  HandlerChain<const Scene&, const Scene&> activeSceneChanged;

  // Whether a root node belongs to the scene with this handle.
  bool Contains(int handle, const Node* root) const;

  struct Entry {
    Scene scene;
    std::vector<Handle<Node>> roots;  // the first scene's roots are the world's others
  };

 private:
  friend struct Scene;
  std::vector<Entry> scenes_;
  int active_ = 0;  // index into scenes_
  int nextHandle_ = 2;
  void Init();
  std::shared_ptr<NodeTemplate> FindTemplate(const std::string& name, std::string& error) const;
  const Entry* Find(int handle) const;
};

}  // namespace engine

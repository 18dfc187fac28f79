/*
 * Keeps the list of loaded scenes and builds or removes their root nodes in the current player's
 * world. A scene's nodes are ordinary world roots: later entries in scenes_ list theirs, while the
 * first entry owns whatever the others do not claim, a rule that Contains applies and the root
 * queries build on. LoadScene finds a template, in the bundle source or else in Resources,
 * instantiates it and adds an entry; UnloadScene destroys the roots and drops the entry. Both take
 * a scene off the list before sending sceneUnloaded, so handlers no longer find it there.
 */
#include "engine/scenes/scene_manager.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/scenes/resources.h"
#include "engine/templates/node_template.h"

namespace engine {
namespace {

// The manager of each player, kept on a hidden node that outlives scene loads.
class SceneManagerHolder final : public Behaviour {
 public:
  const char* TypeName() const override { return "SceneManager"; }
  SceneManager manager;
};

SceneManager::Source& BundleSource() {
  static SceneManager::Source source;  // a composition port, set once at start
  return source;
}

}  // namespace

void SceneManager::SetBundleSource(Source source) { BundleSource() = std::move(source); }

std::shared_ptr<NodeTemplate> SceneManager::FindTemplate(const std::string& name, std::string& error) const {
  std::string bundleError;
  if (BundleSource())
    if (auto t = BundleSource()(name, bundleError)) return t;
  std::string resourceError;
  if (auto r = Resources::Load("Scenes/" + name, "GameObject", resourceError); r && r->nodeTemplate)
    return r->nodeTemplate;
  error = (bundleError.empty() ? std::string("not in any loaded bundle") : bundleError) +
          ", nor among the built-in resources (" + resourceError + ")";
  return nullptr;
}

SceneManager* SceneManager::Get() {
  Player* p = Player::Current();
  if (!p) return nullptr;
  if (auto* h = p->world().FindObjectOfType<SceneManagerHolder>(true)) return &h->manager;
  Node* n = Node::Create("SceneManager");
  // Hidden, so that Contains does not count this node among the first scene's roots and
  // UnloadScene does not destroy it with them.
  n->SetHidden(true);
  n->DontDestroyOnLoad();
  SceneManager* m = &n->AddComponent<SceneManagerHolder>()->manager;
  m->Init();
  return m;
}

// Handle 1 is the starting scene; loaded ones count up from 2, and 0 stays free to mean none.
void SceneManager::Init() { scenes_.push_back({{1, "Main"}, {}}); }

const SceneManager::Entry* SceneManager::Find(int handle) const {
  for (const Entry& e : scenes_)
    if (e.scene.handle == handle) return &e;
  return nullptr;
}

bool SceneManager::Contains(int handle, const Node* root) const {
  const Entry* e = Find(handle);
  if (!e) return false;
  if (e == &scenes_.front()) {
    // The first scene: every root that no other scene claims.
    for (size_t i = 1; i < scenes_.size(); ++i)
      if (Contains(scenes_[i].scene.handle, root)) return false;
    return !root->hidden() && !root->survivesSceneLoad();  // survivors stand apart, as if in a scene of their own
  }
  return std::any_of(e->roots.begin(), e->roots.end(), [root](const Handle<Node>& h) { return h.Get() == root; });
}

bool Scene::isLoaded() const {
  SceneManager* m = SceneManager::Get();
  return m && m->Find(handle) != nullptr;
}

void Scene::GetRootGameObjects(std::vector<Node*>& out) const {
  out.clear();
  SceneManager* m = SceneManager::Get();
  Player* p = Player::Current();
  if (!m || !p) return;
  World& w = p->world();
  for (size_t i = 0; i < w.rootCount(); ++i) {
    Node* root = w.GetRoot(i);
    if (!root->destroyPending() && m->Contains(handle, root)) out.push_back(root);
  }
}

int Scene::rootCount() const {
  std::vector<Node*> roots;
  GetRootGameObjects(roots);
  return static_cast<int>(roots.size());
}

bool SceneManager::LoadScene(const std::string& name, LoadSceneMode mode, std::string* error) {
  auto fail = [&](const std::string& why) {
    const std::string text = "scene '" + name + "': " + why;
    platform_log::Write(LogLevel::Error, text);
    if (error) *error = text;
    return false;
  };
  if (name.empty()) return fail("no name");
  std::string why;
  std::shared_ptr<NodeTemplate> tmpl = FindTemplate(name, why);
  // Up to here nothing has changed, so an unknown name leaves the loaded scenes as they were.
  if (!tmpl) return fail(why);
  Player* p = Player::Current();
  if (!p) return fail("no player is running");
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene> gone;
    for (const Entry& e : scenes_) gone.push_back(e.scene);
    p->world().LoadScene();
    // Emptied before the handlers run, so that isLoaded is false for the scenes they are told of;
    // that is why the scenes were copied into gone first.
    scenes_.clear();
    for (const Scene& s : gone) sceneUnloaded.Invoke(s);
  }
  Node* root = Instantiate(*tmpl, nullptr);
  if (!root) return fail("the template has no root node");
  // A scene template's root stands for the scene: its children are the scene's roots.
  Entry entry{{nextHandle_++, name}, {}};
  // Takes child 0 each time because SetParent(nullptr) removes it from the list; a counting index
  // would skip every other child.
  while (root->childCount() > 0) {
    Node* child = root->GetChild(0);
    child->SetParent(nullptr, true);
    entry.roots.emplace_back(child);
  }
  // The emptied root must not stay among the world's roots, where the first scene would claim it.
  p->world().DestroyImmediate(root);
  if (scenes_.empty()) {
    // A single load: the new scene is the first, and holds later roots too.
    entry.roots.clear();
  }
  scenes_.push_back(std::move(entry));
  // A copy, since a handler that loads another scene may move the storage of scenes_.
  const Scene loaded = scenes_.back().scene;
  if (mode == LoadSceneMode::Single) {
    active_ = 0;
    activeSceneChanged.Invoke(Scene{}, loaded);
  }
  sceneLoaded.Invoke(loaded, mode);
  return true;
}

bool SceneManager::UnloadScene(const std::string& name) {
  if (scenes_.size() < 2) return false;
  for (size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].scene.name != name) continue;
    const Scene s = scenes_[i].scene;
    std::vector<Node*> roots;
    // Collected while the entry still exists, since Contains finds nothing for a handle that has
    // been erased.
    s.GetRootGameObjects(roots);
    for (Node* r : roots) Destroy(r);
    const Scene before = GetActiveScene();
    // When the first entry goes, the next one takes its place and from then on owns the unclaimed
    // roots as well.
    scenes_.erase(scenes_.begin() + static_cast<std::ptrdiff_t>(i));
    if (active_ >= static_cast<int>(scenes_.size()) || before == s) active_ = 0;
    sceneUnloaded.Invoke(s);
    if (before == s) activeSceneChanged.Invoke(before, GetActiveScene());
    return true;
  }
  return false;
}

Scene SceneManager::GetActiveScene() const {
  return active_ < static_cast<int>(scenes_.size()) ? scenes_[static_cast<size_t>(active_)].scene : Scene{};
}

bool SceneManager::SetActiveScene(const Scene& scene) {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].scene == scene) {
      const Scene before = GetActiveScene();
      active_ = static_cast<int>(i);
      if (!(before == scene)) activeSceneChanged.Invoke(before, scene);
      return true;
    }
  return false;
}

// Names may repeat: in a fresh manager, loading "A" additively twice gives handles 2 and 3, and
// the lookup returns 2, the earlier one.
Scene SceneManager::GetSceneByName(const std::string& name) const {
  for (const Entry& e : scenes_)
    if (e.scene.name == name) return e.scene;
  return {};
}

int SceneManager::sceneCount() const { return static_cast<int>(scenes_.size()); }

Scene SceneManager::GetSceneAt(int index) const {
  return index >= 0 && index < sceneCount() ? scenes_[static_cast<size_t>(index)].scene : Scene{};
}

}  // namespace engine

#pragma once
// Nodes: the objects of a scene. A node has a name, an active flag, a layer,
// a tag, a transform, children and components, and owns all of them.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class World;

// Told when something a node is drawn from changes: its transform, activity,
// children or components (the UI toolkit redraws only what was told).
class NodeWatcher {
 public:
  virtual void NodeChanged() = 0;

 protected:
  ~NodeWatcher() = default;
};

class Node final : public Object {
 public:
  // Creates a node in the current player's world, under `parent` when given.
  static Node* Create(std::string name, Node* parent = nullptr);
  // Looks up a node by name among the roots and their descendants.
  static Node* Find(const std::string& name);

  const char* TypeName() const override { return "GameObject"; }
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool hidden() const { return hidden_; }
  void SetHidden(bool hidden) { hidden_ = hidden; }

  // Marks the node's root so that scene loads keep it.
  void DontDestroyOnLoad();
  bool survivesSceneLoad() const;

  // Transform.
  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    if (watcher_ && !(p == localPosition_)) watcher_->NodeChanged();
    localPosition_ = p;
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    if (watcher_ && !(q == localRotation_)) watcher_->NodeChanged();
    localRotation_ = q;
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (watcher_ && !(s == localScale_)) watcher_->NodeChanged();
    localScale_ = s;
  }
  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 forward() const { return rotation().Rotate({0, 0, 1}); }
  Vec3 up() const { return rotation().Rotate({0, 1, 0}); }
  Vec3 right() const { return rotation().Rotate({1, 0, 0}); }

  // Hierarchy.
  Node* parent() const { return parent_; }
  Node* root();
  void SetParent(Node* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  Node* GetChild(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Node* FindChild(const std::string& path) const;  // "a/b/c"
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  size_t componentCount() const { return components_.size(); }
  // Changes whenever a component is added or removed, so callers may cache what they found.
  uint32_t componentsVersion() const { return componentsVersion_; }
  Component* GetComponentAt(size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

  // Destruction at the end of the frame (see World).
  void Destroy();
  World& world() const { return *world_; }

  // One watcher per node (the UI sets its rectangle's); null for none.
  NodeWatcher* watcher() const { return watcher_; }
  void SetWatcher(NodeWatcher* watcher) { watcher_ = watcher; }
  // Tells the watcher that something the node is drawn from changed.
  void NotifyChanged() const {
    if (watcher_) watcher_->NodeChanged();
  }
  // Tells the nearest watcher at or above the node: its activity, children or
  // components changed, which a node not yet watched may also need drawn.
  void NotifyStructureChanged() const;

  ~Node() override;

 private:
  friend class World;
  Node(World& world, std::string name);
  void Attach(std::unique_ptr<Component> c);
  bool IsDestroying(const Component* c) const;
  void PropagateActive(bool nowActive);

  World* world_;
  std::string name_;
  bool active_ = true;
  bool hidden_ = false;
  bool survives_ = false;
  int layer_ = 0;
  std::string tag_ = "Untagged";
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  NodeWatcher* watcher_ = nullptr;
};

// Destroys a node or component at the end of the frame; null is ignored.
void Destroy(Object* object);

}  // namespace engine

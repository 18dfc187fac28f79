/*
 * Keeps a tree of nodes in which each parent owns its children, and answers world-space questions
 * by walking parent links. No world transform is stored: positions, rotations and scales are
 * recomputed from local values on each call. Changes to activity, parent or components go two
 * ways: up to the nearest watcher, and out to the world, which is told of the behaviours
 * concerned. Top-level nodes live in the world's root list instead of a parent's children, so
 * sibling and parenting code handles both lists.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/player.h"
#include "engine/world.h"

namespace engine {

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Node::~Node() {
  // Children and components go first so their handles die before ours.
  children_.clear();
  components_.clear();
}

// A given parent decides the world, so no current player is needed. Without a parent the result is
// null when no player is current.
Node* Node::Create(std::string name, Node* parent) {
  if (parent) return parent->world().CreateNode(std::move(name), parent);
  Player* p = Player::Current();
  return p ? p->world().CreateNode(std::move(name), nullptr) : nullptr;
}

Node* Node::Find(const std::string& name) {
  Player* p = Player::Current();
  return p ? p->world().FindNode(name) : nullptr;
}

bool Node::activeInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_) return false;
  return true;
}

void Node::NotifyStructureChanged() const {
  for (const Node* n = this; n; n = n->parent_)
    if (n->watcher_) {
      n->watcher_->NodeChanged();
      return;
    }
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  NotifyStructureChanged();
  // If an ancestor is inactive, both readings are false and the behaviours below hear nothing.
  bool before = activeInHierarchy();
  active_ = active;
  bool after = activeInHierarchy();
  if (before != after) PropagateActive(after);
}

void Node::PropagateActive(bool nowActive) {
  for (auto& c : components_)
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) world_->OnBehaviourActivity(b);
  // A child switched off itself was inactive before and still is, so its whole branch is skipped.
  for (auto& child : children_)
    if (child->active_) child->PropagateActive(nowActive);
}

Node* Node::root() {
  Node* n = this;
  while (n->parent_) n = n->parent_;
  return n;
}

void Node::DontDestroyOnLoad() { root()->survives_ = true; }

// Reads the flag from the present root, so moving a node under another root can change the answer.
bool Node::survivesSceneLoad() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->survives_;
}

// Multiplies scales axis by axis and ignores rotations between the levels.
Vec3 Node::lossyScale() const {
  Vec3 s = localScale_;
  for (const Node* p = parent_; p; p = p->parent_) s = s * p->localScale_;
  return s;
}

Quat Node::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Order is scale, rotate, translate, then the parent's turn. Unrotated, with scale 2 and position
// x 3, local x 1 becomes 5.
Vec3 Node::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_.Rotate(local * localScale_) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint from the root down: x 5 minus 3, divided by 2, gives 1 again. An axis with
// scale 0 yields 0 instead of dividing by zero.
Vec3 Node::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vec3 unrotated = localRotation_.Inverse().Rotate(p - localPosition_);
  auto inv = [](float v) { return v == 0 ? 0.0f : 1.0f / v; };
  return unrotated * Vec3{inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)};
}

Vec3 Node::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Node::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

void Node::SetRotation(Quat world) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world); }

void Node::SetParent(Node* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) return;  // a node cannot become its own descendant
  // The world pose and activity must be read before detaching, while the old parent chain still
  // applies.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  bool wasActive = activeInHierarchy();
  std::unique_ptr<Node> self = world_->Detach(this);
  if (parent) {
    parent->children_.push_back(std::move(self));
    parent_ = parent;
  } else {
    std::lock_guard<std::recursive_mutex> guard(world_->lock_);
    world_->roots_.push_back(std::move(self));
    parent_ = nullptr;
  }
  // Runs after parent_ is set because both setters convert through the new parent. Local scale is
  // kept, so the world scale may still change.
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  NotifyStructureChanged();
  if (wasActive != activeInHierarchy()) PropagateActive(!wasActive);
}

// Siblings may share a name: for "a/b", if the first "a" has no "b", the next "a" is tried.
Node* Node::FindChild(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (const auto& c : children_) {
    if (c->name_ != head) continue;
    if (slash == std::string::npos) return c.get();
    if (Node* found = c->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

int Node::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  int from = GetSiblingIndex();
  if (from < 0) return;
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (to == from) return;
  auto self = std::move(list[from]);
  // The target is the index after removal: moving A from 0 to 2 in A B C D gives B C A D.
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
  if (parent_) parent_->NotifyStructureChanged();
}

void Node::Attach(std::unique_ptr<Component> c) {
  c->node_ = this;
  // The raw pointer is kept because c is empty after the move below.
  Component* raw = c.get();
  {
    std::lock_guard<std::recursive_mutex> guard(world_->lock_);
    components_.push_back(std::move(c));
    ++componentsVersion_;
  }
  NotifyStructureChanged();
  if (auto* b = dynamic_cast<Behaviour*>(raw)) world_->RegisterBehaviour(b);
}

bool Node::IsDestroying(const Component* c) const { return c->destroyPending(); }

void Node::Destroy() { world_->MarkDestroy(this); }

void Component::Destroy() {
  if (node_) node_->world().MarkDestroy(this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Set before the calls below, so whoever they reach already reads the new state.
  enabled_ = enabled;
  if (node()) node()->NotifyStructureChanged();
  if (node()) node()->world().OnBehaviourActivity(this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && node() && node()->activeInHierarchy(); }

void Destroy(Object* object) {
  if (auto* n = dynamic_cast<Node*>(object)) n->Destroy();
  else if (auto* c = dynamic_cast<Component*>(object)) c->Destroy();
}

}  // namespace engine

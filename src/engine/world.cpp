/*
 * Owns the scene's node trees and sends life-cycle notices to the behaviours in them through a
 * flat list. New behaviours wait in a pending list until the next pass merges them; ended ones
 * leave null slots, which passes skip and the flush closes. Destruction is normally queued, then
 * FlushDestroyed sends the last notices and frees the objects. Notice handlers run through a guard
 * that logs exceptions, so one that throws does not stop the pass.
 */
#include "engine/world.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"

namespace engine {

// Call it only from inside a catch block: the bare throw rethrows the exception being handled to
// reach its text, and with none in flight it would terminate the program.
void ReportHandlerFailure(const char* where) {
  try {
    throw;
  } catch (const std::exception& e) {
    platform_log::Write(LogLevel::Error, std::string(where) + " failed: " + e.what());
  } catch (...) {
    platform_log::Write(LogLevel::Error, std::string(where) + " failed");
  }
}

namespace {
template <class F>
void Guarded(const char* where, F&& f) {
  try {
    f();
  } catch (...) {
    ReportHandlerFailure(where);
  }
}
}  // namespace

World::~World() {
  std::vector<std::unique_ptr<Node>> roots;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Emptying roots_ first hides the old nodes from lookups while the final handlers run; the
    // nodes are freed only after those handlers.
    roots.swap(roots_);
  }
  for (auto& r : roots) EndNodeTree(r.get());
  behaviours_.clear();
  pending_.clear();
  roots.clear();
}

Node* World::CreateNode(std::string name, Node* parent) {
  std::unique_ptr<Node> node(new Node(*this, std::move(name)));
  Node* raw = node.get();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (parent) {
    raw->parent_ = parent;
    parent->children_.push_back(std::move(node));
    parent->NotifyStructureChanged();
  } else {
    roots_.push_back(std::move(node));
  }
  return raw;
}

void World::MarkDestroy(Object* object) {
  if (!object || object->destroyPending_) return;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->ref());
  if (auto* c = dynamic_cast<Component*>(object); c && c->node()) c->node()->NotifyStructureChanged();
}

void World::RegisterBehaviour(Behaviour* b) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pending_.push_back(b);
  }
  OnBehaviourActivity(b);
}

// Brings the notices in line with the current state. Each flag is set before its handler runs, so
// a handler that changes activity and comes back here does not get the same notice twice.
void World::OnBehaviourActivity(Behaviour* b) {
  if (b->destroyed_) return;
  bool active = b->node() && b->node()->activeInHierarchy();
  if (active && !b->awoken_) {
    b->awoken_ = true;
    Guarded("Awake", [&] { b->Awake(); });
  }
  // Worked out after Awake, which may have disabled or destroyed the behaviour; one that starts
  // disabled on an active node gets Awake but no OnEnable.
  bool want = active && b->enabled_ && !b->destroyed_;
  if (want && !b->enableNotified_) {
    b->enableNotified_ = true;
    Guarded("OnEnable", [&] { b->OnEnable(); });
  } else if (!want && b->enableNotified_) {
    b->enableNotified_ = false;
    Guarded("OnDisable", [&] { b->OnDisable(); });
  }
}

void World::MergePending() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (pending_.empty()) return;
  for (Behaviour* b : pending_) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
  }
  pending_.clear();
}

template <class F>
void World::ForEachLive(F&& f) {
  MergePending();
  // Behaviours added during the pass join at the next pass.
  size_t count = behaviours_.size();
  // An index survives growth of the list by a nested pass, and a behaviour destroyed by f leaves a
  // null slot instead of shifting the others.
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && !b->destroyed_) f(b);
  }
}

void World::EnsureStarted(Behaviour* b) {
  if (b->started_) return;
  b->started_ = true;
  Guarded("Start", [&] { b->Start(); });
}

void World::RunFixedUpdate() {
  ForEachLive([](Behaviour* b) {
    if (!b->isActiveAndEnabled()) return;
    EnsureStarted(b);
    Guarded("FixedUpdate", [&] { b->FixedUpdate(); });
  });
}

void World::RunUpdate() {
  ForEachLive([](Behaviour* b) {
    if (!b->isActiveAndEnabled()) return;
    EnsureStarted(b);
    // Start may have disabled or destroyed the behaviour, so its state is checked again.
    if (b->isActiveAndEnabled()) Guarded("Update", [&] { b->Update(); });
  });
}

void World::RunRoutines() {
  ForEachLive([](Behaviour* b) {
    // Routines depend on the node being active, not on the behaviour being enabled.
    if (!b->routines_.empty() && b->node()->activeInHierarchy()) b->routines_.Step();
  });
}

void World::RunLateUpdate() {
  ForEachLive([](Behaviour* b) {
    // A behaviour first enabled after this frame's Update has not started yet and waits for a
    // later pass to start it.
    if (b->isActiveAndEnabled() && b->started_) Guarded("LateUpdate", [&] { b->LateUpdate(); });
  });
}

void World::SendFocus(bool focused) {
  ForEachLive([&](Behaviour* b) {
    if (b->isActiveAndEnabled()) Guarded("OnApplicationFocus", [&] { b->OnApplicationFocus(focused); });
  });
}

void World::SendPause(bool paused) {
  ForEachLive([&](Behaviour* b) {
    if (b->isActiveAndEnabled()) Guarded("OnApplicationPause", [&] { b->OnApplicationPause(paused); });
  });
}

void World::SendQuit() {
  ForEachLive([](Behaviour* b) {
    if (b->isActiveAndEnabled()) Guarded("OnApplicationQuit", [&] { b->OnApplicationQuit(); });
  });
}

void World::EndComponent(Component* c) {
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b || b->destroyed_) return;
  if (b->enableNotified_) {
    b->enableNotified_ = false;
    Guarded("OnDisable", [&] { b->OnDisable(); });
  }
  // Set before OnDestroy so that a nested attempt to end this behaviour returns at the top; one
  // that never woke gets no OnDestroy.
  b->destroyed_ = true;
  if (b->awoken_) Guarded("OnDestroy", [&] { b->OnDestroy(); });
  b->routines_.StopAll();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // slot_ holds only after a merge, so the pointer comparison tells a listed behaviour from one
  // still pending.
  if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) {
    behaviours_[b->slot_] = nullptr;
    holes_ = true;
  } else {
    std::erase(pending_, b);
  }
}

void World::EndNodeTree(Node* n) {
  for (auto& child : n->children_) EndNodeTree(child.get());
  for (auto& c : n->components_) EndComponent(c.get());
}

std::unique_ptr<Node> World::Detach(Node* n) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto& list = n->parent_ ? n->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == n) {
      if (n->parent_) n->parent_->NotifyStructureChanged();
      std::unique_ptr<Node> owned = std::move(*it);
      list.erase(it);
      n->parent_ = nullptr;
      return owned;
    }
  }
  return nullptr;
}

void World::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* n = dynamic_cast<Node*>(object)) {
    EndNodeTree(n);
    std::unique_ptr<Node> owned = Detach(n);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    EndComponent(c);
    Node* owner = c->node();
    // Declared before the guard, so the component is freed after the lock is released.
    std::unique_ptr<Component> owned;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto& list = owner->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == c) {
        owned = std::move(*it);
        list.erase(it);
        ++owner->componentsVersion_;
        owner->NotifyStructureChanged();
        break;
      }
    }
  }
}

void World::FlushDestroyed() {
  // Handlers may mark more objects while a batch is being ended, so batches are taken until the
  // queue stays empty.
  for (;;) {
    std::vector<ObjectRef> queue;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      if (destroyQueue_.empty()) break;
      queue.swap(destroyQueue_);
    }
    for (ObjectRef ref : queue) DestroyImmediate(ResolveObject(ref));
  }
  if (holes_) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // With slots A, null, C the list becomes A, C and the slot_ of C goes from 2 to 1, which
    // EndComponent needs to find it.
    std::erase(behaviours_, nullptr);
    for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->slot_ = i;
    holes_ = false;
  }
}

void World::LoadScene() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Roots are only marked here, so the list does not change during the loop.
  for (auto& root : roots_)
    if (!root->survives_) MarkDestroy(root.get());
}

size_t World::rootCount() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return roots_.size();
}

Node* World::GetRoot(size_t i) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return i < roots_.size() ? roots_[i].get() : nullptr;
}

namespace {
Node* FindIn(Node* n, const std::string& name) {
  if (n->name() == name && n->activeInHierarchy()) return n;
  for (size_t i = 0; i < n->childCount(); ++i)
    if (Node* f = FindIn(n->GetChild(i), name)) return f;
  return nullptr;
}
}  // namespace

Node* World::FindNode(const std::string& name) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (const auto& r : roots_)
    if (Node* f = FindIn(r.get(), name)) return f;
  return nullptr;
}

}  // namespace engine

#pragma once
// The scene of a player: its root nodes, the behaviours that receive notices,
// and destruction deferred to the end of the frame.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class World {
 public:
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  Node* CreateNode(std::string name, Node* parent = nullptr);
  // Marks an object for destruction at the end of the frame.
  void MarkDestroy(Object* object);
  // Destroys at once (tests and teardown).
  void DestroyImmediate(Object* object);
  // Ends every object marked this frame.
  void FlushDestroyed();
  // Loading a scene destroys every root that did not ask to survive.
  void LoadScene();

  size_t rootCount() const;
  Node* GetRoot(size_t i) const;
  Node* FindNode(const std::string& name) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (const auto& root : roots_)
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  // The notices, sent by the player in frame order.
  void RunFixedUpdate();
  void RunUpdate();
  void RunRoutines();
  void RunLateUpdate();
  void SendFocus(bool focused);
  void SendPause(bool paused);
  void SendQuit();

 private:
  friend class Node;
  friend class Behaviour;
  void RegisterBehaviour(Behaviour* b);
  void OnBehaviourActivity(Behaviour* b);  // after enable/active changes
  void EndComponent(Component* c);
  void EndNodeTree(Node* n);
  void MergePending();
  static void EnsureStarted(Behaviour* b);
  template <class F>
  void ForEachLive(F&& f);
  std::unique_ptr<Node> Detach(Node* n);

  mutable std::recursive_mutex lock_;  // structure may change from other threads
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<Behaviour*> behaviours_;  // main thread only; null holes after destroy
  std::vector<Behaviour*> pending_;     // guarded by lock_
  std::vector<ObjectRef> destroyQueue_; // guarded by lock_
  bool holes_ = false;
};

// Reports a failure of a notice handler the way the platform does: a log line.
void ReportHandlerFailure(const char* where);

}  // namespace engine

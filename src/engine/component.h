#pragma once
// Components live on nodes. Behaviours are components that receive the
// engine's notices and own routines.
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Node;
class World;

class Component : public Object {
 public:
  Node* node() const { return node_; }
  // Destruction at the end of the frame (see World).
  void Destroy();

 protected:
  Component() = default;

 private:
  friend class Node;
  friend class World;
  Node* node_ = nullptr;
};

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Runs the routine up to its first wait now; later steps run each frame
  // while the node is active. The routine ends with this behaviour.
  RoutineHandle StartRoutine(Routine routine) { return routines_.Start(std::move(routine)); }
  void StopAllRoutines() { routines_.StopAll(); }

  // Notices, in the order the engine sends them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Node;
  friend class World;
  RoutineRunner routines_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  // OnEnable sent and OnDisable not yet
  bool destroyed_ = false;
  size_t slot_ = 0;              // index in the world's behaviour list
};

}  // namespace engine

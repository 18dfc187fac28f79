#pragma once
// The hidden behaviour of a scene that advances its running tweens each
// frame, on scaled or unscaled time as each tween asks.
#include <memory>
#include <vector>

#include "engine/component.h"

namespace engine::tween {

class Tween;

class TweenRunner final : public Behaviour {
 public:
  const char* TypeName() const override { return "TweenRunner"; }
  void Update() override;
  void Add(std::shared_ptr<Tween> t) { adding_.push_back(std::move(t)); }
  void Remove(const Tween* t);
  int KillLinked(const Object* target, bool complete);
  size_t runningCount() const { return running_.size() + adding_.size(); }

 private:
  std::vector<std::shared_ptr<Tween>> running_, adding_;
};

// The runner of the current scene (made on first use), or null without a scene.
TweenRunner* Runner();
void AddToRunner(std::shared_ptr<Tween> t);
void RemoveFromRunner(const Tween* t);
int KillLinked(const Object* target, bool complete);

}  // namespace engine::tween

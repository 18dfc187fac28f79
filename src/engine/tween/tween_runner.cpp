/*
 * Keeps the tweens of the running game and advances them once per frame. A tween enters through a
 * waiting list, joins the running list at the next Update, and leaves at the end of an Update that
 * finds it killed or complete. The free functions look up or create the runner first, so they do
 * nothing without a current Player.
 */
#include "engine/tween/tween_runner.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/scene_query.h"
#include "engine/tween/tween.h"

namespace engine::tween {

TweenRunner* Runner() {
  if (!Player::Current()) return nullptr;
  // A runner already marked for destruction is passed over, so new tweens go to one that will keep
  // updating.
  if (auto* r = FindActive<TweenRunner>([](TweenRunner* r) { return !r->destroyPending(); })) return r;
  Node* n = Node::Create("[Tweens]");
  n->SetHidden(true);
  n->DontDestroyOnLoad();
  return n->AddComponent<TweenRunner>();
}

void AddToRunner(std::shared_ptr<Tween> t) {
  if (TweenRunner* r = Runner()) r->Add(std::move(t));
}

void RemoveFromRunner(const Tween* t) {
  if (TweenRunner* r = Runner()) r->Remove(t);
}

int KillLinked(const Object* target, bool complete) {
  TweenRunner* r = Runner();
  return r && target ? r->KillLinked(target, complete) : 0;
}

void TweenRunner::Remove(const Tween* t) {
  std::erase_if(running_, [t](const std::shared_ptr<Tween>& x) { return x.get() == t; });
  std::erase_if(adding_, [t](const std::shared_ptr<Tween>& x) { return x.get() == t; });
}

int TweenRunner::KillLinked(const Object* target, bool complete) {
  int n = 0;
  // Waiting tweens are searched too, so one can be killed before its first advance.
  for (auto* list : {&running_, &adding_})
    for (auto& t : *list)
      if (t->IsActive() && t->link() == target) {
        t->Kill(complete);
        ++n;
      }
  return n;
}

void TweenRunner::Update() {
  Player* p = Player::Current();
  if (!p) return;
  if (!adding_.empty()) {
    // Tweens that callbacks add during the loop below wait in adding_ and first advance at the
    // next Update.
    running_.insert(running_.end(), adding_.begin(), adding_.end());
    adding_.clear();
  }
  const float dt = p->time().deltaTime, udt = p->time().unscaledDeltaTime;
  // Callbacks may start or kill tweens: walk by index over a list that only grows at the end.
  for (size_t i = 0; i < running_.size(); ++i) {
    // This copy shares ownership, so the tween outlives its own Advance even if a callback removes
    // it from the list.
    std::shared_ptr<Tween> t = running_[i];
    t->Advance(t->unscaled() ? udt : dt);
  }
  std::erase_if(running_, [](const std::shared_ptr<Tween>& t) { return !t->IsActive() || t->IsComplete(); });
}

}  // namespace engine::tween

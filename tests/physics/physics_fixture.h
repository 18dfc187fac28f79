#pragma once
// Scenes for the physics tests: a headless player whose fixed step equals
// its frame, so one Step is one physics step, and a listener that records
// what its node hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "support/test_player.h"

namespace physicstest {

// One line per notice: "<step> enter <other>" ("-" for a destroyed other),
// and "destroyed" when the recorder itself ends.
struct Journal {
  std::vector<std::string> lines;
};

class Recorder final : public engine::Behaviour, public engine::PhysicsListener {
 public:
  const char* TypeName() const override { return "Recorder"; }
  Journal* journal = nullptr;
  const engine::Player* player = nullptr;

  void OnCollisionEnter(const engine::Collision& c) override { Note("enter", c.collider.Get(), &c); }
  void OnCollisionStay(const engine::Collision& c) override { Note("stay", c.collider.Get(), &c); }
  void OnCollisionExit(const engine::Collision& c) override { Note("exit", c.collider.Get(), &c); }
  void OnTriggerEnter(engine::Collider* other) override { Note("tenter", other, nullptr); }
  void OnTriggerStay(engine::Collider* other) override { Note("tstay", other, nullptr); }
  void OnTriggerExit(engine::Collider* other) override { Note("texit", other, nullptr); }
  void OnDestroy() override { journal->lines.push_back("destroyed"); }

  engine::Collision last;

 private:
  void Note(const char* what, engine::Collider* other, const engine::Collision* c) {
    if (c) last = *c;
    journal->lines.push_back(std::to_string(player->time().frameCount) + " " + what + " " +
                             (other ? other->node()->name() : std::string("-")));
  }
};

// The notices of a journal with runs of stays folded: "enter stay+ exit".
std::string Pattern(const Journal& j);
// True when every stay of the journal came one step after the notice before it.
bool StaysEveryStep(const Journal& j);

class PhysicsScene : public ::testing::Test {
 protected:
  PhysicsScene() {
    player->time().fixedDeltaTime = 1.0f / 60.0f;
    world = &player->physics();
  }

  // A node at `position`, with a recorder writing to `journal` when given.
  engine::Node* Recorded(const std::string& name, engine::Vec3 position, Journal* journal) {
    engine::Node* n = engine::Node::Create(name);
    n->SetPosition(position);
    if (journal) {
      auto* r = n->AddComponent<Recorder>();
      r->journal = journal;
      r->player = player.player.get();
    }
    return n;
  }
  template <class C>
  C* AddShape(const std::string& name, engine::Vec3 position, Journal* journal = nullptr) {
    return Recorded(name, position, journal)->AddComponent<C>();
  }
  engine::SphereCollider* Ball(const std::string& name, engine::Vec3 position, Journal* journal, bool kinematic = false) {
    engine::Node* n = Recorded(name, position, journal);
    auto* body = n->AddComponent<engine::Rigidbody>();
    body->isKinematic = kinematic;
    return n->AddComponent<engine::SphereCollider>();
  }
  engine::BoxCollider* Ground(Journal* journal) {
    auto* box = AddShape<engine::BoxCollider>("Ground", {0, 0, 0}, journal);
    box->size = {10, 1, 10};
    box->Refresh();
    return box;
  }

  Journal a, b;  // declared before the player: recorders write to them until it ends
  testing_support::TestPlayer player;
  engine::PhysicsWorld* world;
};

}  // namespace physicstest

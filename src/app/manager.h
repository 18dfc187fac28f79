#pragma once
// Manager<T>: a shared Instance for a component class. It adopts a T already
// in the scene or makes a hidden node "<T> (Singleton)" that survives scene
// loads. The first access may come from several threads at once.
#include <mutex>

#include "engine/node.h"
#include "engine/player.h"

template <class T>
class Manager : public engine::Behaviour {
 public:
  static T* Instance() {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (T* live = m_Instance.Get()) return live;
    engine::Player* player = engine::Player::Current();
    if (!player) return nullptr;
    if (T* existing = player->world().template FindObjectOfType<T>()) {
      m_Instance = existing;
      return existing;
    }
    engine::Node* node = player->world().CreateNode("");
    T* created = node->AddComponent<T>();
    node->SetName(std::string(created->TypeName()) + " (Singleton)");
    node->SetHidden(true);
    node->DontDestroyOnLoad();
    m_Instance = created;
    created->InitImmediately();
    return created;
  }
  static bool ShuttingDown() { return m_ShuttingDown; }

  virtual void InitImmediately() {}
  void OnApplicationQuit() override { m_ShuttingDown = true; }

 private:
  static inline engine::Handle<T> m_Instance;
  static inline std::mutex m_Lock;
  static inline bool m_ShuttingDown = false;
};

/*
 * Small C++ types with simple, predictable behaviour for trying out the Lua bindings. Between them
 * they cover inheritance with virtual calls, thrown exceptions, callbacks, engine components,
 * asynchronous operations and the conversion of containers, optionals and engine value types.
 * Their state sits in public fields, so a test can compare what a script did with what C++ holds.
 * The types know nothing of Lua; RegisterTestClasses ties them to a state.
 */
#pragma once
// A few classes registered the way the shell registers its own, for tests.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "lua/state.h"

namespace luatest {

// Calls pile up in text as key=value& pairs without any escaping: WriteInt32("a", 1) and then
// WriteString("b", "x") leave a=1&b=x&.
class NetWriter {
 public:
  void WriteInt32(const std::string& key, int value) { text += key + "=" + std::to_string(value) + "&"; }
  void WriteString(const std::string& key, const std::string& value) { text += key + "=" + value + "&"; }
  int MsgId() const { return msgId; }
  static std::string Version() { return "1.0"; }
  // Gives the binding a C++ exception that it must not let run through Lua's C frames.
  void Fail() { throw std::runtime_error("writer broken"); }
  std::string text;
  int msgId = 7;
  bool isSocket = false;
};

class Animal {
 public:
  // Needed so that a Dog deleted through an Animal pointer is destroyed completely.
  virtual ~Animal() = default;
  virtual std::string Speak() const { return "..."; }
  std::string name = "animal";
  int legs = 4;
};

class Dog : public Animal {
 public:
  std::string Speak() const override { return "woof"; }
  void Fetch(int n) { fetched += n; }
  int fetched = 0;
};

// Angry skips to 5, so a binding that numbered the values by position would give 2 and be noticed.
enum class Mood { Calm = 0, Happy = 1, Angry = 5 };

class Probe : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "Probe"; }
  void Hit(int n) { hits += n; }
  int hits = 0;
};

class Emitter {
 public:
  void Add(engine::Delegate<void(int)> d) { chain.Add(std::move(d)); }
  // The delegate passed in is a different object from the one Add stored, so the chain must
  // recognise it by what it calls.
  void Remove(engine::Delegate<void(int)> d) { chain.Remove(d); }
  void Invoke(int v) { chain.Invoke(v); }
  engine::HandlerChain<int> chain;
  std::function<void()> onDone;
  engine::Delegate<void(Probe*)> onProbe;
  std::function<int(int)> transform;
};

// Finishes when a test or script sets done, so a wait on it can be ended at a chosen moment
// without real work.
class FakeOperation : public engine::AsyncOperation {
 public:
  bool isDone() const override { return done; }
  bool done = false;
};

struct Geometry {
  static engine::Vec3 Add(engine::Vec3 a, engine::Vec3 b) { return a + b; }
  static std::vector<int> Double(const std::vector<int>& v) {
    std::vector<int> out;
    for (int x : v) out.push_back(2 * x);
    return out;
  }
  static std::map<std::string, int> Lengths(const std::vector<std::string>& words) {
    std::map<std::string, int> out;
    // A repeated word writes the same entry again, so the map can be smaller than the list.
    // Lengths are in bytes, not characters.
    for (const auto& w : words) out[w] = static_cast<int>(w.size());
    return out;
  }
  static std::optional<int> Half(std::optional<int> v) {
    // An absent value and an odd one both give no result: 6 becomes 3, 7 becomes nullopt. Negative
    // odd numbers are caught too, since -3 % 2 is -1, which counts as true.
    if (!v || *v % 2) return std::nullopt;
    return *v / 2;
  }
  static std::vector<uint8_t> Bytes(const std::vector<uint8_t>& in) {
    // Reversing makes the order visible: {1, 2, 3} comes back as {3, 2, 1}.
    std::vector<uint8_t> out(in.rbegin(), in.rend());
    return out;
  }
  // Alpha is passed on unhalved, so a mix-up of the channels shows in the result.
  static engine::ColorF Dim(engine::ColorF c) { return {c.r / 2, c.g / 2, c.b / 2, c.a}; }
};

// Registers the classes above: NetWriter, Animal, Dog (+ Dog.Mood),
// GameObject, Probe, Emitter, vesk.FakeOperation, Geometry.
void RegisterTestClasses(lua::State& state);

}  // namespace luatest

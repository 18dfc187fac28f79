#pragma once
// ParamSet: named texts on a scene object for scripts to read, normally filled
// in the scene data as two parallel lists.
#include <string>
#include <vector>

#include "engine/component.h"

class ParamSet : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ParamSet"; }

  // Replaces the value of an existing key, otherwise appends both.
  void Add(const std::string& key, const std::string& value);
  // The key is present and has a value at its index.
  bool ContainKey(const std::string& key) const;
  // The value, or "" when missing.
  std::string Get(const std::string& key) const;

  // Makes ParamSet loadable from node templates, with its two lists.
  static void RegisterTemplateType();

  std::vector<std::string> Keys;
  std::vector<std::string> Values;

 private:
  // The index of the key's value, or -1 when the key or its value is missing.
  long ValueIndex(const std::string& key) const;
};

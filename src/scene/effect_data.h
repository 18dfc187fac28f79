#pragma once
// Data the scene data puts on effect objects for the scripts to read.
#include <string>
#include <vector>

#include "engine/component.h"

// The animation names a flying effect plays along its path.
class FlyPointData final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "FlyPointData"; }
  std::vector<std::string> AnimaSequence;
};

// How long an effect lasts, seconds (the name is the scene data's).
class EffectTime final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "EffectTime"; }
  float Duation = 0;
};

// A free text scripts use to find or classify an object.
class CustomTag final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "CustomTag"; }
  std::string Tag;
};

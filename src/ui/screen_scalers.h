#pragma once
// Adapters of UI sizes to the device's screen: a canvas scaler that matches
// the side that would otherwise be cut off, an element sized by the screen
// against a standard size, and a one-shot scaling of a whole subtree.
#include "engine/component.h"
#include "engine/math.h"

// When created: matches width on screens narrower than the reference
// resolution's aspect, height otherwise.
class DynamicCanvasScaler final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "DynamicCanvasScaler"; }
  void Awake() override;
};

// When created: scales the element's size by screen size / StandardSize.
class ScaleWithScreen final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ScaleWithScreen"; }
  engine::Vec2 StandardSize{1920, 1080};
  void Awake() override;
};

// In a frame in which Start is set: clears it and multiplies the size of every
// rectangle of the subtree by Factor, logging each one's name and old size.
class LumoScaler final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "LumoScaler"; }
  engine::Vec2 Factor{1, 1};
  bool Start = false;
  void Update() override;
};

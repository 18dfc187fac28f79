#pragma once
// Animation clips: curves on transform channels and component fields of a
// node tree, and events at times that call a named handler with a text (see
// docs/formats.md, "Animation clips").
#include <memory>
#include <string>
#include <vector>

#include "engine/templates/animation_curve.h"

namespace engine {

struct CurveBinding {
  std::string path;       // child path below the animated node, "" for the node itself
  std::string component;  // "Transform" or a component type name templates know
  std::string property;   // "localPosition.x", or a float field ("alpha", "color.r")
  AnimationCurve curve;
};

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
};

class AnimationClip {
 public:
  std::string name;
  float length = 0;  // seconds; the last key or event when not given
  bool loop = true;
  std::vector<CurveBinding> curves;
  std::vector<AnimationEvent> events;  // ascending time

  // Null and a log line naming the clip when the JSON is not a clip; curves
  // and events that do not read are logged and left out.
  static std::shared_ptr<AnimationClip> Parse(const std::string& json, const std::string& name);
  // Where `time` (seconds since the clip started) falls in the clip.
  float ClipTime(double time) const;
};

}  // namespace engine

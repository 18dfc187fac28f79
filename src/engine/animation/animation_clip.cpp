/*
 * Builds a clip from JSON and maps running time into it. Parse checks curves and events one by
 * one, so a bad entry costs only itself, and tracks the latest time among those it keeps. That
 * time becomes the length unless the JSON gives a usable one. ClipTime relies on this length to
 * wrap or clamp.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/templates/template_json.h"

namespace engine {
namespace {

void Problem(const std::string& clip, const std::string& what) {
  platform_log::Write(LogLevel::Error, "animation clip \"" + clip + "\": " + what);
}

std::string Text(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& name) {
  // Exceptions are turned off for parsing, so malformed text comes back as a discarded value,
  // tested next.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Problem(name, "not a JSON object");
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>();
  clip->name = j.value("name", name);
  if (auto it = j.find("loop"); it != j.end() && it->is_boolean()) clip->loop = it->get<bool>();
  float end = 0;
  TemplateReadContext ctx(name);
  if (auto curves = j.find("curves"); curves != j.end() && curves->is_array()) {
    for (size_t i = 0; i < curves->size(); ++i) {
      const Json& c = (*curves)[i];
      CurveBinding b;
      b.path = c.is_object() ? Text(c, "path") : "";
      b.component = c.is_object() ? Text(c, "component") : "";
      b.property = c.is_object() ? Text(c, "property") : "";
      // A curve without a component drives the node's transform.
      if (b.component.empty()) b.component = "Transform";
      const Json* keys = c.is_object() && c.contains("keys") ? &c["keys"] : nullptr;
      if (b.property.empty() || !keys || !codecs::Curve()->Read(TemplateValue(keys), &b.curve, ctx)) {
        Problem(name, "curve " + std::to_string(i) + " needs \"property\" and \"keys\" ([time, value] pairs); left out");
        continue;
      }
      // Taking the last key as the latest relies on the curve's keys being in time order.
      if (!b.curve.keys().empty()) end = std::max(end, b.curve.keys().back().time);
      clip->curves.push_back(std::move(b));
    }
  }
  if (auto events = j.find("events"); events != j.end() && events->is_array()) {
    for (size_t i = 0; i < events->size(); ++i) {
      const Json& e = (*events)[i];
      AnimationEvent ev;
      ev.functionName = e.is_object() ? Text(e, "function") : "";
      ev.stringParameter = e.is_object() ? Text(e, "parameter") : "";
      // The order of the tests matters: the number is read only once the entry is known to hold a
      // numeric "time".
      if (ev.functionName.empty() || !e.contains("time") || !e["time"].is_number() || !(e["time"].get<float>() >= 0)) {
        Problem(name, "event " + std::to_string(i) + " needs \"function\" and a \"time\" of 0 or more; left out");
        continue;
      }
      ev.time = e["time"].get<float>();
      end = std::max(end, ev.time);
      clip->events.push_back(std::move(ev));
    }
  }
  // A stable sort keeps events with equal times in the order they were listed, so their handlers
  // are called in that order.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // Keys up to 2 s and an event at 2.5 s give 2.5. A given length replaces this and may be shorter
  // or longer than the content.
  clip->length = end;
  if (auto it = j.find("length"); it != j.end()) {
    if (it->is_number() && it->get<float>() > 0 && std::isfinite(it->get<float>())) clip->length = it->get<float>();
    else Problem(name, "\"length\" must be a positive number; using " + std::to_string(end));
  }
  return clip;
}

float AnimationClip::ClipTime(double time) const {
  // An empty clip has length 0, and fmod by zero would give NaN.
  if (length <= 0) return 0;
  if (!loop) return static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length)));
  // fmod keeps the sign of the time, so negative results are shifted up: with a length of 2, 5
  // gives 1 and -0.5 gives 1.5. Without looping, 5 would stop at 2.
  double t = std::fmod(time, static_cast<double>(length));
  return static_cast<float>(t < 0 ? t + length : t);
}

}  // namespace engine

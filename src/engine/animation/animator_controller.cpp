/*
 * Turns controller JSON into tables of parameters, states and transitions that refer to each other
 * by index, and answers lookups on them. Parse fills the parameters first, then the states with
 * their clips and behaviours, then the transitions, because conditions and targets are resolved by
 * name against tables already filled. Bad entries are logged and dropped; the result is null when
 * the text is no object or yields no state. Behaviours stay as specs, and each Make call builds a
 * separate instance. An override controller shares its base's tables and swaps clips by name.
 */
#include "engine/animation/animator_controller.h"

#include <cmath>

#include "engine/log.h"
#include "engine/templates/template_json.h"

namespace engine {
namespace {

struct Reader {
  std::string controller;
  void Problem(const std::string& where, const std::string& what) const {
    platform_log::Write(LogLevel::Error,
                        "animator controller \"" + controller + "\": " + (where.empty() ? "" : where + ": ") + what);
  }
};

std::string Text(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

float Number(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// The match is case-sensitive, and out is left untouched when nothing matches.
bool ParseType(const std::string& s, AnimatorParameterType& out) {
  static const std::pair<const char*, AnimatorParameterType> kTypes[] = {
      {"Float", AnimatorParameterType::Float}, {"Int", AnimatorParameterType::Int},
      {"Bool", AnimatorParameterType::Bool}, {"Trigger", AnimatorParameterType::Trigger}};
  for (const auto& [name, type] : kTypes)
    if (s == name) return (out = type, true);
  return false;
}

bool ParseMode(const std::string& s, ConditionMode& out) {
  static const std::pair<const char*, ConditionMode> kModes[] = {
      {"If", ConditionMode::If},         {"IfNot", ConditionMode::IfNot},   {"Greater", ConditionMode::Greater},
      {"Less", ConditionMode::Less},     {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual}};
  for (const auto& [name, mode] : kModes)
    if (s == name) return (out = mode, true);
  return false;
}

}  // namespace

StateBehaviourRegistry& StateBehaviourRegistry::Default() {
  static StateBehaviourRegistry registry;
  return registry;
}

// The pointer stays valid while other types are registered, since map nodes do not move; specs
// rely on this to hold it.
const StateBehaviourRegistry::Type* StateBehaviourRegistry::Find(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

// Needs a non-null type. Field text that does not parse to an object leaves the new instance as
// its factory made it.
std::unique_ptr<StateMachineBehaviour> StateBehaviourSpec::Make() const {
  std::unique_ptr<StateMachineBehaviour> b = type->make();
  Json fields = Json::parse(fieldsJson, nullptr, false);
  if (fields.is_object()) {
    TemplateReadContext ctx(where);
    ctx.where = type->name;
    ReadTemplateFields(type->fields, fields, b.get(), ctx);
  }
  return b;
}

// Returns the first match, or -1. The index is what transitions store, so the order of the states
// must not change once transitions are read.
int RuntimeAnimatorController::FindState(const std::string& name) const {
  const auto& s = states();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].name == name) return static_cast<int>(i);
  return -1;
}

int RuntimeAnimatorController::FindParameter(const std::string& name) const {
  const auto& p = parameters();
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& name,
                                                              const ClipLookup& clips) {
  const Reader r{name};
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // check catches.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    r.Problem("", "not a JSON object");
    return nullptr;
  }
  auto c = std::make_shared<AnimatorController>();
  c->name_ = name;
  if (auto ps = j.find("parameters"); ps != j.end() && ps->is_array()) {
    for (const Json& p : *ps) {
      AnimatorParameter param;
      param.name = p.is_object() ? Text(p, "name") : "";
      if (param.name.empty() || !ParseType(p.is_object() ? Text(p, "type") : "", param.type)) {
        r.Problem("", "a parameter needs a \"name\" and a \"type\" (Float, Int, Bool or Trigger); left out");
        continue;
      }
      // Every default is stored as a float: true becomes 1, false 0, a number is kept, and any
      // other kind gives 0.
      if (auto d = p.find("default"); d != p.end()) param.defaultValue = d->is_boolean() ? (d->get<bool>() ? 1.0f : 0.0f) : Number(p, "default", 0);
      c->parameters_.push_back(std::move(param));
    }
  }
  // Points into j, which must therefore outlive both passes over the states.
  const Json* states = j.contains("states") && j["states"].is_array() ? &j["states"] : nullptr;
  if (!states || states->empty()) {
    r.Problem("", "no \"states\"");
    return nullptr;
  }
  for (const Json& s : *states) {
    AnimatorStateDef def;
    def.name = s.is_object() ? Text(s, "name") : "";
    // The search covers the states accepted so far, so of two states with one name the first is
    // kept.
    if (def.name.empty() || c->FindState(def.name) >= 0) {
      r.Problem("", "every state needs a \"name\" of its own; one is left out");
      continue;
    }
    def.speed = Number(s, "speed", 1);
    def.clipName = Text(s, "clip");
    if (!def.clipName.empty()) {
      // An empty lookup function counts as finding no clip. The state is kept without one, so
      // transitions to it still resolve.
      def.clip = clips ? clips(def.clipName) : nullptr;
      if (!def.clip) r.Problem("state \"" + def.name + "\"", "clip \"" + def.clipName + "\" is missing; the state plays nothing");
    }
    if (auto bs = s.find("behaviours"); bs != s.end() && bs->is_array()) {
      for (const Json& b : *bs) {
        const std::string type = b.is_object() ? Text(b, "type") : "";
        const StateBehaviourRegistry::Type* t = StateBehaviourRegistry::Default().Find(type);
        if (!t) {
          r.Problem("state \"" + def.name + "\"", "unknown behaviour type \"" + type + "\"; left out");
          continue;
        }
        // The fields are stored as text and parsed again by each Make call, so the spec does not
        // depend on the parsed document.
        def.behaviours.push_back({t, b.contains("fields") ? b["fields"].dump() : "{}",
                                  "controller " + name + " state " + def.name});
      }
    }
    c->states_.push_back(std::move(def));
  }
  if (c->states_.empty()) {
    r.Problem("", "no state could be read");
    return nullptr;
  }
  // Transitions once every state is known.
  auto readTransitions = [&](const Json& list, const std::string& where, std::vector<StateTransition>& out) {
    if (!list.is_array()) return;
    for (const Json& t : list) {
      StateTransition tr;
      const std::string to = t.is_object() ? Text(t, "to") : "";
      // A missing or non-text target reads as an empty name, which no state has, so it ends up as
      // -1 too.
      tr.to = c->FindState(to);
      if (tr.to < 0) {
        r.Problem(where, "transition to missing state \"" + to + "\"; left out");
        continue;
      }
      tr.hasExitTime = t.value("hasExitTime", false);
      tr.exitTime = Number(t, "exitTime", 1);
      // A negative cross-fade is raised to 0: -0.5 becomes 0, while 0.25 stays.
      tr.duration = std::max(0.0f, Number(t, "duration", 0));
      bool ok = true;
      if (auto cs = t.find("conditions"); cs != t.end() && cs->is_array()) {
        for (const Json& cj : *cs) {
          TransitionCondition cond;
          const std::string param = cj.is_object() ? Text(cj, "parameter") : "";
          cond.parameter = c->FindParameter(param);
          if (cond.parameter < 0 || !ParseMode(cj.is_object() ? Text(cj, "mode") : "", cond.mode)) {
            r.Problem(where, "transition to \"" + to + "\": condition on \"" + param +
                                 "\" needs a known parameter and a mode (If, IfNot, Greater, Less, Equals, NotEqual)");
            // One bad condition drops the whole transition; keeping the others would let it be
            // taken on fewer conditions than the file asks for.
            ok = false;
            break;
          }
          cond.threshold = Number(cj, "threshold", 0);
          tr.conditions.push_back(cond);
        }
      }
      if (ok && tr.conditions.empty() && !tr.hasExitTime) {
        r.Problem(where, "transition to \"" + to + "\" has neither conditions nor an exit time");
        ok = false;
      }
      if (ok) out.push_back(std::move(tr));
      else r.Problem(where, "transition to \"" + to + "\" left out");
    }
  };
  size_t index = 0;
  for (const Json& s : *states) {
    const std::string stateName = s.is_object() ? Text(s, "name") : "";
    const int state = c->FindState(stateName);
    // The index counts the states kept, which pairs each JSON entry with its own slot. For entries
    // A, A, B the second A finds slot 0 while index is 1 and is skipped, so its transitions do not
    // overwrite or join the first A's; B then matches slot 1.
    if (state < 0 || static_cast<size_t>(state) != index) continue;
    ++index;
    if (s.contains("transitions")) readTransitions(s["transitions"], "state \"" + stateName + "\"", c->states_[static_cast<size_t>(state)].transitions);
  }
  if (j.contains("anyState")) readTransitions(j["anyState"], "any state", c->anyState_);
  const std::string first = Text(j, "defaultState");
  // With no default named, the first state kept is the start.
  c->defaultState_ = first.empty() ? 0 : c->FindState(first);
  if (c->defaultState_ < 0) {
    r.Problem("", "default state \"" + first + "\" is missing; starting in \"" + c->states_[0].name + "\"");
    // Slot 0 exists here because an empty state list has already returned null.
    c->defaultState_ = 0;
  }
  return c;
}

// Null means either an index out of range, such as -1, or a state without a clip.
std::shared_ptr<AnimationClip> AnimatorController::ClipFor(int state) const {
  return state >= 0 && static_cast<size_t>(state) < states_.size() ? states_[static_cast<size_t>(state)].clip : nullptr;
}

void AnimatorOverrideController::SetOverride(const std::string& original, std::shared_ptr<AnimationClip> replacement) {
  if (replacement) overrides_[original] = std::move(replacement);
  else overrides_.erase(original);
}

// The key is the clip name written in the state, so one override serves every state naming that
// clip, even one whose own clip was missing. Without an override the base decides, and the base
// may itself be an override controller.
std::shared_ptr<AnimationClip> AnimatorOverrideController::ClipFor(int state) const {
  const auto& s = states();
  if (state < 0 || static_cast<size_t>(state) >= s.size()) return nullptr;
  auto it = overrides_.find(s[static_cast<size_t>(state)].clipName);
  return it != overrides_.end() ? it->second : base_->ClipFor(state);
}

}  // namespace engine

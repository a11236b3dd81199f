/*
 * Checks a state machine's definition and turns its names into indices, so that stepping needs no
 * name lookups. Build validates parameters and states first, because resolving the transitions
 * relies on unique names. It then gathers, for each state, the transitions that may leave it. The
 * first error ends the build and leaves the controller marked as not built.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <set>

namespace engine {

int AnimatorController::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool AnimatorController::Build(std::string& error) {
  // Cleared first, so a failed rebuild also revokes an earlier success.
  built_ = false;
  if (states_.empty()) {
    error = "no states";
    return false;
  }
  // The views point into the stored names, which do not change during these loops.
  std::set<std::string_view> seen;
  for (const auto& p : parameters_) {
    if (p.name.empty()) {
      error = "a parameter has no name";
      return false;
    }
    if (!seen.insert(p.name).second) {
      error = "parameter '" + p.name + "' is declared twice";
      return false;
    }
  }
  // Parameters and states are separate name spaces, so a parameter and a state may share a name.
  seen.clear();
  for (const auto& s : states_) {
    if (s.name.empty()) {
      error = "a state has no name";
      return false;
    }
    if (s.name == kAnyState) {
      error = "state '" + s.name + "': the name is reserved for any-state transitions";
      return false;
    }
    if (!seen.insert(s.name).second) {
      error = "state '" + s.name + "' is declared twice";
      return false;
    }
    if (!std::isfinite(s.speed)) {
      error = "state '" + s.name + "': speed is not a finite number";
      return false;
    }
  }
  // Index 0 exists, since an empty state list was refused above.
  defaultIndex_ = defaultState_.empty() ? 0 : FindState(defaultState_);
  if (defaultIndex_ < 0) {
    error = "default state '" + defaultState_ + "' is not a state";
    return false;
  }
  // Starts from empty lists, so building twice does not list a transition twice.
  outgoing_.assign(states_.size(), {});
  for (std::size_t i = 0; i < transitions_.size(); ++i) {
    AnimatorTransition& t = transitions_[i];
    const std::string where =
        "transition " + std::to_string(i) + " (" + t.from + " -> " + t.to + ")";
    t.fromIndex = t.from == kAnyState ? -1 : FindState(t.from);
    // An index of -1 stands for any state as well as for a failed lookup, so the name has to tell
    // them apart.
    if (t.from != kAnyState && t.fromIndex < 0) {
      error = where + ": 'from' names no state";
      return false;
    }
    t.toIndex = FindState(t.to);
    if (t.toIndex < 0) {
      error = where + ": 'to' names no state";
      return false;
    }
    if (t.conditions.empty() && !t.hasExitTime) {
      // It would fire on every step; a mistake rather than a wish.
      error = where + ": needs a condition or an exit time";
      return false;
    }
    if (!std::isfinite(t.exitTime) || !std::isfinite(t.duration)) {
      error = where + ": exitTime and duration must be finite numbers";
      return false;
    }
    for (auto& c : t.conditions) {
      c.parameterIndex = FindParameter(c.parameter);
      if (c.parameterIndex < 0) {
        error = where + ": condition on unknown parameter '" + c.parameter + "'";
        return false;
      }
      const ParameterType want = c.kind == TransitionCondition::Kind::Trigger
                                     ? ParameterType::Trigger
                                     : ParameterType::Bool;
      // Animators keep both kinds in the same slots, so a mismatch would go unnoticed there, and a
      // trigger condition would clear a bool.
      if (parameters_[c.parameterIndex].type != want) {
        error = where + ": parameter '" + c.parameter + "' is not a " +
                (want == ParameterType::Trigger ? "trigger" : "bool");
        return false;
      }
    }
    // An any-state transition joins every list, and going through transitions in order keeps their
    // priority. With states A, B, C and transitions 0: A to B, 1: any to C, 2: B to A, the lists
    // are A {0, 1}, B {1, 2}, C {1}.
    for (std::size_t s = 0; s < states_.size(); ++s)
      if (t.fromIndex < 0 || t.fromIndex == static_cast<int>(s))
        outgoing_[s].push_back(static_cast<int>(i));
  }
  built_ = true;
  return true;
}

std::shared_ptr<const void> AnimatorController::FindBehaviourAsset(const AssetRef& ref,
                                                                   std::type_index type) const {
  // The type is part of the key, so one bundle and name can hold a separate asset for each type.
  auto it = behaviourAssets_.find({ref.bundle, ref.name, type});
  return it == behaviourAssets_.end() ? nullptr : it->second;
}

}  // namespace engine

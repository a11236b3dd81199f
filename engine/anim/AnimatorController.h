// AnimatorController: the state machine an Animator runs — parameters
// (triggers, booleans), states (clip, speed, behaviours) and transitions on
// triggers, booleans and the end of a state's clip. One layer (index 0).
// Transitions are instant: a duration may be given but no blending happens.
// Built in code or by AnimatorControllerLoader, then shared and immutable.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/object/FieldTraits.h"

namespace engine {

enum class ParameterType { Trigger, Bool };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Trigger;
  bool defaultValue = false;  // booleans only
};

// A behaviour to make for a state: its registered type name and the values
// of its fields, as the controller file gives them (set through the type's
// field table when each animator makes its instance).
struct BehaviourEntry {
  std::string type;
  std::vector<std::pair<std::string, FieldValue>> fields;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // none: a state of length 0
  float speed = 1;
  std::vector<BehaviourEntry> behaviours;
};

struct TransitionCondition {
  enum class Kind { Trigger, BoolEquals };
  Kind kind = Kind::Trigger;
  std::string parameter;
  bool equals = true;       // BoolEquals only
  int parameterIndex = -1;  // filled by Build
};

struct AnimatorTransition {
  // The state it leaves, or kAnyState.
  std::string from;
  std::string to;
  std::vector<TransitionCondition> conditions;  // all must hold
  bool hasExitTime = false;
  // Normalized time of the state (1 = the end of its clip) from which it may fire.
  float exitTime = 1;
  float duration = 0;  // accepted and ignored: transitions are instant
  // An any-state transition may re-enter the state it leads to only if set.
  bool canTransitionToSelf = false;
  int fromIndex = -1;  // filled by Build; -1 for any state
  int toIndex = -1;
};

class AnimatorController {
 public:
  static constexpr std::string_view kAnyState = "any";

  explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // Building, before Build.
  void AddParameter(AnimatorParameter parameter) { parameters_.push_back(std::move(parameter)); }
  void AddTrigger(std::string name) {
    AddParameter({std::move(name), ParameterType::Trigger, false});
  }
  void AddBool(std::string name, bool defaultValue = false) {
    AddParameter({std::move(name), ParameterType::Bool, defaultValue});
  }
  void AddState(AnimatorState state) { states_.push_back(std::move(state)); }
  void AddTransition(AnimatorTransition transition) {
    transitions_.push_back(std::move(transition));
  }
  // None: the first state.
  void SetDefaultState(std::string name) { defaultState_ = std::move(name); }
  // An asset a behaviour's field names (a sound a cue plays), loaded with
  // the controller so every animator's instances share it.
  void AddBehaviourAsset(const AssetRef& ref, std::type_index type,
                         std::shared_ptr<const void> asset) {
    behaviourAssets_[{ref.bundle, ref.name, type}] = std::move(asset);
  }
  // None when it was not loaded with the controller.
  std::shared_ptr<const void> FindBehaviourAsset(const AssetRef& ref, std::type_index type) const;

  // Checks every name and resolves it to an index; false with the reason in
  // `error`. Animators run only built controllers.
  bool Build(std::string& error);
  bool IsBuilt() const { return built_; }

  const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
  const std::vector<AnimatorState>& States() const { return states_; }
  const std::vector<AnimatorTransition>& Transitions() const { return transitions_; }
  int DefaultStateIndex() const { return defaultIndex_; }
  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // The transitions that may leave `state`, its own and any-state ones, in
  // the order they were added: the first that fires wins.
  const std::vector<int>& TransitionsFrom(int state) const { return outgoing_[state]; }

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> transitions_;
  std::string defaultState_;
  int defaultIndex_ = -1;
  std::vector<std::vector<int>> outgoing_;
  bool built_ = false;
  std::map<std::tuple<std::string, std::string, std::type_index>, std::shared_ptr<const void>>
      behaviourAssets_;
};

// Fields holding an animator controller are set from data files by asset reference.
template <>
struct FieldTraits<std::shared_ptr<const AnimatorController>>
    : AssetFieldTraits<AnimatorController> {};

}  // namespace engine

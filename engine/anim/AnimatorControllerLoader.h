// AnimatorControllerLoader: reads a controller file. Layout (format 2):
//   { "format": 2, "name": "Card",
//     "parameters": [ {"name": "flipon", "type": "trigger"},
//                     {"name": "isSoundEnabled", "type": "bool", "default": true} ],
//     "defaultState": "idle",
//     "states": [ {"name": "idle", "clip": "CardIdle", "speed": 1,
//                  "behaviours": [ {"type": "LogState", "fields": {"label": "card"}} ]},
//                 {"name": "flipon", "clip": "CardFlip"} ],
//     "transitions": [ {"from": "idle", "to": "flipon",
//                       "conditions": [ {"trigger": "flipon"},
//                                       {"bool": "isSoundEnabled", "equals": true} ]},
//                      {"from": "flipon", "to": "idle", "hasExitTime": true, "exitTime": 1} ] }
// Defaults: "default" false, "defaultState" the first state, "clip" none (a
// state of length 0), "speed" 1, "fields" {}, "equals" true, "hasExitTime"
// false, "exitTime" 1, "canTransitionToSelf" false. "from": "any" leaves any
// state; "any" is no state's name. "duration" is accepted and ignored
// (transitions are instant). Clips are found by name through the clip
// lookup; behaviour types through the registry, whose field tables check a
// behaviour's "fields" as a component's are checked. A field whose value is
// an object other than a reference is a group: {"delayer": {"time": 1}}
// sets the behaviour's field "delayer.time". Assets a behaviour's fields
// name ({"bundle": ..., "name": ...}, a cue's sounds) come from the asset
// lookup, loaded beforehand (BehaviourAssets lists them), and are kept with
// the controller. Format 1 is still read:
// there a behaviour's fields were called "settings".
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace engine {

class JsonFieldReader;
class StateBehaviourRegistry;

class AnimatorControllerLoader {
 public:
  static constexpr int kFormat = 2;
  static constexpr int kOldestFormat = 1;
  // None for an unknown clip.
  using ClipLookup = std::function<std::shared_ptr<const AnimationClip>(const std::string& name)>;
  // The loaded asset of that type; none with the reason in `error`.
  using AssetLookup = std::function<std::shared_ptr<const void>(
      const AssetRef& ref, std::type_index type, std::string& error)>;

  // The registry is borrowed for the loader's life. Without an asset lookup
  // a behaviour field naming an asset is an error.
  AnimatorControllerLoader(ClipLookup clips, const StateBehaviourRegistry& behaviours,
                           AssetLookup assets = {})
      : clips_(std::move(clips)), behaviours_(behaviours), assets_(std::move(assets)) {}

  // The assets the behaviours of a controller document name, with the type
  // each field wants, for loading before the controller is read. Never
  // throws: whatever is malformed is left for the reading to report.
  static std::vector<std::pair<AssetRef, std::type_index>> BehaviourAssets(
      const nlohmann::json& document, const StateBehaviourRegistry& behaviours);

  // The built controller in `text`; none with the reason in `error`, which
  // names `fileName`, the state or transition, and the field.
  std::shared_ptr<const AnimatorController> Load(std::string_view text, const std::string& fileName,
                                                 std::string& error) const;
  // The same from a document already parsed (as bundles deliver them).
  std::shared_ptr<const AnimatorController> LoadDocument(const nlohmann::json& document,
                                                         const std::string& fileName,
                                                         std::string& error) const;
  std::shared_ptr<const AnimatorController> LoadFile(const std::filesystem::path& path,
                                                     std::string& error) const;

 private:
  std::shared_ptr<const AnimatorController> Read(const nlohmann::json& root,
                                                 const JsonFieldReader& file) const;
  void ReadParameters(const nlohmann::json& root, const JsonFieldReader& at,
                      AnimatorController& controller) const;
  void ReadStates(const nlohmann::json& root, const JsonFieldReader& at, int format,
                  AnimatorController& controller) const;
  // A behaviour's "fields" into `entry`; the settings inside a nested
  // object (not a reference) are named "<outer>.<inner>".
  void AddFields(const nlohmann::json& fields, const std::string& prefix,
                 const JsonFieldReader& typed, BehaviourEntry& entry, int depth) const;
  // Finds the assets the entry's fields name and keeps them in `controller`.
  void LoadAssets(const BehaviourEntry& entry, const JsonFieldReader& typed,
                  AnimatorController& controller) const;
  void ReadTransitions(const nlohmann::json& root, const JsonFieldReader& at,
                       AnimatorController& controller) const;

  ClipLookup clips_;
  const StateBehaviourRegistry& behaviours_;
  AssetLookup assets_;
};

}  // namespace engine

/*
 * Turns a JSON controller document into a built AnimatorController, checking every name and field
 * on the way. Load, LoadDocument and LoadFile all lead to Read inside JsonFieldReader::Guarded.
 * Read fills one controller in a fixed order: parameters, states, default state, transitions, then
 * Build, since later parts are checked against names added earlier. The checks rely on Fail not
 * returning, so code after one may use what it tested. BehaviourAssets is a separate, silent walk
 * over the same document that lists what the asset lookup will be asked for.
 */
#include "engine/anim/AnimatorControllerLoader.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/anim/JsonFieldReader.h"
#include "engine/anim/StateBehaviourRegistry.h"

namespace engine {

std::shared_ptr<const AnimatorController> AnimatorControllerLoader::Load(
    std::string_view text, const std::string& fileName, std::string& error) const {
  // Parsing happens inside the guarded call too, so a syntax error leaves by the same route as a
  // bad field: a null result with the reason in error.
  return JsonFieldReader::Guarded<AnimatorController>(fileName, error, [&] {
    const JsonFieldReader file(fileName);
    return Read(file.Parse(text), file);
  });
}

std::shared_ptr<const AnimatorController> AnimatorControllerLoader::LoadDocument(
    const nlohmann::json& document, const std::string& fileName, std::string& error) const {
  return JsonFieldReader::Guarded<AnimatorController>(
      fileName, error, [&] { return Read(document, JsonFieldReader(fileName)); });
}

std::shared_ptr<const AnimatorController> AnimatorControllerLoader::LoadFile(
    const std::filesystem::path& path, std::string& error) const {
  std::string text;
  // A file that cannot be read ends here, with error handed to ReadFileText for the reason;
  // nothing is parsed.
  if (!JsonFieldReader::ReadFileText(path, text, error)) return nullptr;
  return Load(text, path.string(), error);
}

std::shared_ptr<const AnimatorController> AnimatorControllerLoader::Read(
    const nlohmann::json& root, const JsonFieldReader& file) const {
  // The format number is kept because ReadStates needs it to pick the key that holds a behaviour's
  // fields.
  const int format = file.CheckFormat(root, kFormat, kOldestFormat);
  file.OnlyFields(root, {"format", "name", "parameters", "defaultState", "states", "transitions"});
  // The name is read through the file's reader, since it is needed to make the reader whose
  // messages name the controller.
  const std::string name = file.String(root, "name");
  const JsonFieldReader at = file.At("controller '" + name + "'");
  auto controller = std::make_shared<AnimatorController>(name);
  // Parameters and states go in first: the default state and the ends and conditions of
  // transitions are looked up in the controller itself.
  ReadParameters(root, at, *controller);
  ReadStates(root, at, format, *controller);
  // Without the field no default is set here, and the controller's own choice stands.
  if (at.Find(root, "defaultState")) {
    const std::string state = at.String(root, "defaultState");
    if (controller->FindState(state) < 0) at.Fail("defaultState", "no state '" + state + "'");
    controller->SetDefaultState(state);
  }
  ReadTransitions(root, at, *controller);
  // Build runs last, on the complete controller. Its reason is passed to Fail, so it reaches the
  // caller the same way as a field error.
  std::string error;
  if (!controller->Build(error)) at.Fail(error);
  return controller;
}

void AnimatorControllerLoader::ReadParameters(const nlohmann::json& root, const JsonFieldReader& at,
                                              AnimatorController& controller) const {
  const nlohmann::json& parameters = at.OptionalArray(root, "parameters");
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const nlohmann::json& p = parameters[i];
    // Until its name is known an entry is reported by index, so the second one is "parameter 1";
    // after that messages use the name, as in "parameter 'flipon'".
    JsonFieldReader here = at.At("parameter " + std::to_string(i));
    here.ExpectObject(p, "a parameter must be an object");
    here.OnlyFields(p, {"name", "type", "default"});
    AnimatorParameter parameter;
    parameter.name = here.String(p, "name");
    here = at.At("parameter '" + parameter.name + "'");
    if (parameter.name.empty()) here.Fail("name", "must not be empty");
    // Only parameters already added are searched, so of two equal names the later one is reported.
    if (controller.FindParameter(parameter.name) >= 0) here.Fail("name", "declared twice");
    const std::string type = here.String(p, "type");
    if (type == "trigger") {
      parameter.type = ParameterType::Trigger;
      // Being present is the error, whatever the value: even a default of false is refused for a
      // trigger.
      if (here.Find(p, "default")) here.Fail("default", "a trigger has no default");
    } else if (type == "bool") {
      parameter.type = ParameterType::Bool;
      parameter.defaultValue = here.Bool(p, "default", false);
    } else {
      here.Fail("type", "must be \"trigger\" or \"bool\", not \"" + type + "\"");
    }
    controller.AddParameter(std::move(parameter));
  }
}

void AnimatorControllerLoader::ReadStates(const nlohmann::json& root, const JsonFieldReader& at,
                                          int format, AnimatorController& controller) const {
  const nlohmann::json& states = at.Array(root, "states");
  if (states.empty()) at.Fail("states", "a controller needs at least one state");
  for (std::size_t i = 0; i < states.size(); ++i) {
    const nlohmann::json& s = states[i];
    JsonFieldReader here = at.At("state " + std::to_string(i));
    here.ExpectObject(s, "a state must be an object");
    here.OnlyFields(s, {"name", "clip", "speed", "behaviours"});
    AnimatorState state;
    state.name = here.String(s, "name");
    here = at.At("state '" + state.name + "'");
    if (state.name.empty()) here.Fail("name", "must not be empty");
    // A state with this name could not be told apart from the wildcard in a transition's "from".
    if (state.name == AnimatorController::kAnyState)
      here.Fail("name", "\"any\" is kept for transitions from any state");
    if (controller.FindState(state.name) >= 0) here.Fail("name", "declared twice");
    // An explicit null counts as no clip, the same as leaving the field out.
    if (const nlohmann::json* clip = here.Find(s, "clip"); clip && !clip->is_null()) {
      const std::string clipName = here.String(s, "clip");
      // The lookup may be an empty std::function, and calling one throws. It is needed only once a
      // state names a clip, so a controller without clips loads without it.
      if (!clips_) here.Fail("clip", "no clip lookup to find clip '" + clipName + "'");
      // An exception from the lookup is turned into a field error that says which state and clip
      // were being read.
      try {
        state.clip = clips_(clipName);
      } catch (const std::exception& e) {
        here.Fail("clip", "looking up clip '" + clipName + "' failed: " + e.what());
      }
      if (!state.clip) here.Fail("clip", "no clip '" + clipName + "'");
    }
    state.speed = here.Number(s, "speed", 1);
    const nlohmann::json& behaviours = here.OptionalArray(s, "behaviours");
    for (std::size_t b = 0; b < behaviours.size(); ++b) {
      const JsonFieldReader spot = here.At("behaviour " + std::to_string(b));
      const nlohmann::json& json = behaviours[b];
      spot.ExpectObject(json, "a behaviour must be an object");
      // Format 1 called a behaviour's fields "settings".
      const char* fieldsKey = format == 1 ? "settings" : "fields";
      // Only the key of the document's own format is listed, so "settings" in a format 2 file and
      // "fields" in a format 1 file count as unknown fields.
      spot.OnlyFields(json, {"type", fieldsKey});
      BehaviourEntry entry;
      entry.type = spot.String(json, "type");
      if (!behaviours_.Contains(entry.type))
        spot.Fail("type", "unknown behaviour type '" + entry.type + "'");
      // Errors about single fields are reported through this reader, which adds the behaviour's
      // type to the place.
      const JsonFieldReader typed = spot.At(entry.type);
      if (const nlohmann::json* fields = spot.Find(json, fieldsKey)) {
        if (!fields->is_object()) spot.Fail(fieldsKey, "must be an object");
        AddFields(*fields, "", typed, entry, 0);
      }
      // Assets are stored in the controller before the trial instance is made, because Create is
      // handed that controller.
      LoadAssets(entry, typed, controller);
      // A trial instance checks the fields now, not at play time.
      std::string why;
      if (!behaviours_.Create(entry, why, &controller)) typed.Fail(why);
      // The entry is moved only after the trial has read it. The trial instance itself is dropped;
      // the state keeps just the description.
      state.behaviours.push_back(std::move(entry));
    }
    controller.AddState(std::move(state));
  }
}

namespace {
// An object value that names an object or an asset, as ToFieldValue reads it.
bool IsReference(const nlohmann::json& value) {
  // One of the three keys is enough, so a group cannot hold a direct inner field called "object",
  // "name" or "resource". A lone "bundle" does not make a reference.
  return value.contains("object") || value.contains("name") || value.contains("resource");
}

// Appends the references in a value, going down through nested lists in order. Duplicates are
// kept; BehaviourAssets filters them itself.
void CollectRefs(const FieldValue& value, std::vector<AssetRef>& out) {
  if (const auto* ref = std::get_if<AssetRef>(&value.value)) out.push_back(*ref);
  if (const auto* list = std::get_if<FieldValue::List>(&value.value))
    for (const FieldValue& item : *list) CollectRefs(item, out);
}

// The fields of one behaviour as dotted names and values, skipping what does
// not convert (the reading reports it).
void FlattenQuietly(const nlohmann::json& fields, const std::string& prefix, int depth,
                    std::vector<std::pair<std::string, FieldValue>>& out) {
  // AddFields reports excess depth as an error, while this walk just stops. Otherwise the two must
  // split names alike, or the assets listed beforehand will not match those LoadAssets asks for.
  if (!fields.is_object() || depth > JsonFieldReader::kMaxDepth) return;
  for (const auto& item : fields.items()) {
    const std::string name = prefix + item.key();
    if (item.value().is_object() && !IsReference(item.value())) {
      // The dot goes into the prefix: {"delayer": {"time": 1}} recurses with "delayer." and yields
      // "delayer.time". An empty group yields nothing.
      FlattenQuietly(item.value(), name + ".", depth + 1, out);
      continue;
    }
    FieldValue value;
    std::string unused;
    if (JsonFieldReader::ToFieldValue(item.value(), value, unused))
      out.emplace_back(name, std::move(value));
  }
}
}  // namespace

// Checks the kind of each JSON value before going into it and skips what does not fit, so one
// malformed state or behaviour does not hide the assets of the others.
std::vector<std::pair<AssetRef, std::type_index>> AnimatorControllerLoader::BehaviourAssets(
    const nlohmann::json& document, const StateBehaviourRegistry& behaviours) {
  std::vector<std::pair<AssetRef, std::type_index>> out;
  if (!document.is_object()) return out;
  auto states = document.find("states");
  if (states == document.end() || !states->is_array()) return out;
  for (const auto& state : *states) {
    if (!state.is_object()) continue;
    auto list = state.find("behaviours");
    if (list == state.end() || !list->is_array()) continue;
    for (const auto& b : *list) {
      if (!b.is_object()) continue;
      auto typeName = b.find("type");
      // get<std::string> throws on a value that is not a string, so the kind is tested first.
      if (typeName == b.end() || !typeName->is_string()) continue;
      const StateBehaviourType* type = behaviours.Find(typeName->get<std::string>());
      if (!type) continue;
      // The document's format is not looked at here, so both keys are tried.
      for (const char* key : {"fields", "settings"}) {
        auto fields = b.find(key);
        if (fields == b.end()) continue;
        std::vector<std::pair<std::string, FieldValue>> flat;
        FlattenQuietly(*fields, "", 0, flat);
        for (const auto& [name, value] : flat) {
          const BehaviourFieldInfo* field = type->FindField(name);
          // An asset type of void marks a field that names no asset. Names the type does not list
          // are passed over as well.
          if (!field || field->assetType == typeid(void)) continue;
          std::vector<AssetRef> refs;
          CollectRefs(value, refs);
          for (const AssetRef& ref : refs) {
            // The type is part of the comparison: one asset wanted as two types is listed twice,
            // but two fields wanting it as the same type give one entry. The list keeps the order
            // of first appearance.
            const std::pair<AssetRef, std::type_index> need{ref, field->assetType};
            if (std::find(out.begin(), out.end(), need) == out.end()) out.push_back(need);
          }
        }
      }
    }
  }
  return out;
}

void AnimatorControllerLoader::LoadAssets(const BehaviourEntry& entry, const JsonFieldReader& typed,
                                          AnimatorController& controller) const {
  const StateBehaviourType* type = behaviours_.Find(entry.type);
  // ReadStates has already refused types the registry does not contain.
  if (!type) return;
  // The entry's names are already dotted by AddFields, which is the form FindField is given, such
  // as "timer.time".
  for (const auto& [name, value] : entry.fields) {
    const BehaviourFieldInfo* field = type->FindField(name);
    // An unknown field or one of another kind is reported by the trial instance.
    if (!field || field->assetType == typeid(void)) continue;
    std::vector<AssetRef> refs;
    CollectRefs(value, refs);
    for (const AssetRef& ref : refs) {
      const std::string what = "\"" + ref.name + "\" of bundle \"" + ref.bundle + "\"";
      // A missing lookup matters only once a reference turns up, so behaviours without assets load
      // without one.
      if (!assets_) typed.Fail(name, "no asset lookup to load " + what);
      std::string why;
      std::shared_ptr<const void> asset;
      try {
        asset = assets_(ref, field->assetType, why);
      } catch (const std::exception& e) {
        // A thrown message takes the place of the lookup's own reason, and both go through the one
        // check below. An empty reason becomes "... is missing".
        why = e.what();
      }
      if (!asset) typed.Fail(name, why.empty() ? what + " is missing" : why);
      // The controller takes over this shared pointer. A reference used by several fields is
      // looked up and added once per use.
      controller.AddBehaviourAsset(ref, field->assetType, std::move(asset));
    }
  }
}

void AnimatorControllerLoader::AddFields(const nlohmann::json& fields, const std::string& prefix,
                                         const JsonFieldReader& typed, BehaviourEntry& entry,
                                         int depth) const {
  // The top level is depth 0, so {"timer": {"time": 0.5}} reaches depth 1. The limit bounds the
  // recursion on deeply nested input.
  if (depth > JsonFieldReader::kMaxDepth) typed.Fail(prefix, "nested too deeply");
  for (const auto& item : fields.items()) {
    const std::string name = prefix + item.key();
    // A group of settings ({"timer": {"time": 0.5}}) becomes dotted names,
    // "timer.time", the way a behaviour's type lists nested fields.
    if (item.value().is_object() && !IsReference(item.value())) {
      AddFields(item.value(), name + ".", typed, entry, depth + 1);
      continue;
    }
    FieldValue value;
    std::string why;
    if (!JsonFieldReader::ToFieldValue(item.value(), value, why)) typed.Fail(name, why);
    // nlohmann::json keeps object keys sorted by default, so the fields arrive in key order, not
    // in the order of the text.
    entry.fields.emplace_back(name, std::move(value));
  }
}

void AnimatorControllerLoader::ReadTransitions(const nlohmann::json& root,
                                               const JsonFieldReader& at,
                                               AnimatorController& controller) const {
  const nlohmann::json& transitions = at.OptionalArray(root, "transitions");
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const nlohmann::json& t = transitions[i];
    JsonFieldReader here = at.At("transition " + std::to_string(i));
    here.ExpectObject(t, "a transition must be an object");
    here.OnlyFields(t, {"from", "to", "conditions", "hasExitTime", "exitTime", "duration",
                        "canTransitionToSelf"});
    AnimatorTransition transition;
    transition.from = here.String(t, "from");
    transition.to = here.String(t, "to");
    // Transitions have no names and two may join the same states, so the index stays in the
    // message beside the ends: "transition 0 (idle -> flipon)".
    here = at.At("transition " + std::to_string(i) + " (" + transition.from + " -> " +
                 transition.to + ")");
    // The wildcard is accepted only as a source. As a target it fails the next check, since
    // ReadStates lets no state take that name.
    if (transition.from != AnimatorController::kAnyState &&
        controller.FindState(transition.from) < 0)
      here.Fail("from", "no state '" + transition.from + "'");
    if (controller.FindState(transition.to) < 0)
      here.Fail("to", "no state '" + transition.to + "'");
    transition.hasExitTime = here.Bool(t, "hasExitTime", false);
    transition.exitTime = here.Number(t, "exitTime", 1);
    // The field's presence is tested, not its value, because a missing exitTime has already been
    // read as 1.
    if (here.Find(t, "exitTime") && !transition.hasExitTime)
      here.Fail("exitTime", "given without \"hasExitTime\": true");
    transition.duration = here.Number(t, "duration", 0);
    if (transition.duration < 0) here.Fail("duration", "must not be negative");
    transition.canTransitionToSelf = here.Bool(t, "canTransitionToSelf", false);
    const nlohmann::json& conditions = here.OptionalArray(t, "conditions");
    for (std::size_t c = 0; c < conditions.size(); ++c) {
      const JsonFieldReader spot = here.At("condition " + std::to_string(c));
      const nlohmann::json& json = conditions[c];
      spot.ExpectObject(json, "a condition must be an object");
      TransitionCondition condition;
      const bool isTrigger = spot.Find(json, "trigger") != nullptr;
      const bool isBool = spot.Find(json, "bool") != nullptr;
      // The flags are equal when both keys are given or neither is; both cases are refused.
      if (isTrigger == isBool) spot.Fail("needs exactly one of \"trigger\" or \"bool\"");
      if (isTrigger) {
        // "equals" is left out of this list, so a trigger condition carrying it is refused.
        spot.OnlyFields(json, {"trigger"});
        condition.kind = TransitionCondition::Kind::Trigger;
        condition.parameter = spot.String(json, "trigger");
      } else {
        spot.OnlyFields(json, {"bool", "equals"});
        condition.kind = TransitionCondition::Kind::BoolEquals;
        condition.parameter = spot.String(json, "bool");
        condition.equals = spot.Bool(json, "equals", true);
      }
      // The result is an index into Parameters(), negative when the name is unknown, so it must be
      // checked before it is used below.
      const int p = controller.FindParameter(condition.parameter);
      // The word serves as both the field blamed and the kind expected, as in "'isSoundEnabled' is
      // not a trigger".
      const char* field = isTrigger ? "trigger" : "bool";
      if (p < 0) spot.Fail(field, "no parameter '" + condition.parameter + "'");
      const ParameterType want = isTrigger ? ParameterType::Trigger : ParameterType::Bool;
      if (controller.Parameters()[p].type != want)
        spot.Fail(field, "'" + condition.parameter + "' is not a " + field);
      transition.conditions.push_back(std::move(condition));
    }
    // With neither, nothing would say when the transition is to be taken.
    if (transition.conditions.empty() && !transition.hasExitTime)
      here.Fail("conditions", "a transition needs a condition or an exit time");
    controller.AddTransition(std::move(transition));
  }
}

}  // namespace engine

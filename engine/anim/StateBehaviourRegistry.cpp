/*
 * Turns the behaviour entries of a controller into live instances, using a table of types keyed by
 * name. Create looks up the type, runs its factory, assigns the entry's fields one by one and lets
 * the instance check the result. Asset fields are resolved through a small adapter over the
 * controller, which must already hold those assets. Types have to be registered before entries
 * naming them are created.
 */
#include "engine/anim/StateBehaviourRegistry.h"

#include <exception>

namespace engine {

const BehaviourFieldInfo* StateBehaviourType::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

void StateBehaviourRegistry::Register(StateBehaviourType type) {
  // Copied first, because Name() returns a reference into the object that is moved into the map
  // next.
  const std::string name = type.Name();
  types_.insert_or_assign(name, std::move(type));
}

bool StateBehaviourRegistry::Contains(std::string_view typeName) const {
  return types_.find(typeName) != types_.end();
}

std::vector<std::string> StateBehaviourRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, type] : types_) names.push_back(name);
  return names;
}

const StateBehaviourType* StateBehaviourRegistry::Find(std::string_view typeName) const {
  auto it = types_.find(typeName);
  // Points into the map: registering other names leaves it valid, but registering this name again
  // overwrites the type it points to.
  return it == types_.end() ? nullptr : &it->second;
}

namespace {
// A behaviour's fields find their assets in the controller, objects nowhere.
class ControllerAssets : public AssignContext {
 public:
  explicit ControllerAssets(const AnimatorController* controller) : controller_(controller) {}
  SceneObject* FindObject(std::string_view) const override { return nullptr; }
  std::shared_ptr<const void> FindAsset(const AssetRef& ref, std::type_index type,
                                        std::string& error) const override {
    // With no controller every asset lookup ends in the error below.
    auto asset = controller_ ? controller_->FindBehaviourAsset(ref, type) : nullptr;
    if (!asset)
      error = "the asset \"" + ref.name + "\" of bundle \"" + ref.bundle +
              "\" was not loaded with the controller";
    return asset;
  }

 private:
  const AnimatorController* controller_;
};
}  // namespace

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(
    const BehaviourEntry& entry, std::string& error, const AnimatorController* assets) const {
  const StateBehaviourType* type = Find(entry.type);
  if (!type) {
    error = "unknown behaviour type '" + entry.type + "'";
    return nullptr;
  }
  // A behaviour's own code must not take the game down over bad fields.
  try {
    std::unique_ptr<StateBehaviour> behaviour = type->Create();
    if (!behaviour) {
      error = "behaviour type '" + entry.type + "' made nothing";
      return nullptr;
    }
    // Assigned in entry order; the first failure returns, and the half-set instance is destroyed
    // with its unique_ptr.
    for (const auto& [name, value] : entry.fields) {
      const BehaviourFieldInfo* field = type->FindField(name);
      if (!field) {
        std::string known;
        // For LogState and a field "lable" the message ends "(it has: label, updates)".
        for (const auto& f : type->Fields()) known += (known.empty() ? "" : ", ") + f.name;
        error = "field '" + name + "': " + entry.type + " has no field of that name" +
                (known.empty() ? " (it has none)" : " (it has: " + known + ")");
        return nullptr;
      }
      std::string why;
      if (!field->assign(*behaviour, value, ControllerAssets(assets), why)) {
        error = "field '" + name + "': " + why;
        return nullptr;
      }
    }
    std::string why;
    // Runs after the last assignment, so it can compare fields with each other.
    if (!behaviour->CheckFields(why)) {
      error = "behaviour '" + entry.type + "': " + (why.empty() ? "fields rejected" : why);
      return nullptr;
    }
    return behaviour;
  } catch (const std::exception& e) {
    error = "behaviour '" + entry.type + "': " + e.what();
  } catch (...) {
    error = "behaviour '" + entry.type + "': failed";
  }
  return nullptr;
}

}  // namespace engine

#include "engine/anim/StateBehaviourRegistry.h"

#include <exception>

namespace engine {

void StateBehaviourRegistry::Register(std::string typeName, Factory factory) {
  factories_[std::move(typeName)] = std::move(factory);
}

bool StateBehaviourRegistry::Contains(std::string_view typeName) const {
  return factories_.find(typeName) != factories_.end();
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(const BehaviourEntry& entry,
                                                               std::string& error) const {
  auto it = factories_.find(entry.type);
  if (it == factories_.end() || !it->second) {
    error = "unknown behaviour type '" + entry.type + "'";
    return nullptr;
  }
  // A behaviour's own code must not take the game down over bad settings.
  try {
    std::unique_ptr<StateBehaviour> behaviour = it->second();
    if (!behaviour) {
      error = "behaviour type '" + entry.type + "' made nothing";
      return nullptr;
    }
    std::string why;
    if (!behaviour->Configure(entry.settings, why)) {
      error = "behaviour '" + entry.type + "': " + (why.empty() ? "settings rejected" : why);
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

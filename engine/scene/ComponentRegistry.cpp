/*
 * Looks up component types in a map ordered by type name, so names match exactly and are listed in
 * sorted order.
 */
#include "engine/scene/ComponentRegistry.h"

namespace engine {

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, type] : types_) out.push_back(name);
  return out;
}

}  // namespace engine

// ComponentRegistry: the component types data files may name, by type name.
// The application fills one with the engine's components and the game's;
// the scene loader reads fields through each type's one table of fields.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/ComponentType.h"

namespace engine {

class ComponentRegistry {
 public:
  template <class T>
  void Register() {
    Add(ComponentTypeOf<T>());
  }
  void Add(const ComponentType& type) { types_[type.Name()] = &type; }

  // None when no type of that name is registered.
  const ComponentType* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, const ComponentType*, std::less<>> types_;
};

}  // namespace engine

// SceneBuilder: turns a SceneDescription into free object trees — every
// object and component first, then every field, so references may point
// anywhere in the same file. Every error is collected, each naming the
// file, the object path, the component and the field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

class SceneBuilder {
 public:
  SceneBuilder(const ComponentRegistry& registry, const AssetLookup& assets)
      : registry_(registry), assets_(assets) {}

  // The roots, outside any scene; empty with `errors` filled on failure.
  std::vector<std::unique_ptr<SceneObject>> Build(const SceneDescription& description,
                                                  std::vector<std::string>& errors) const;

 private:
  const ComponentRegistry& registry_;
  const AssetLookup& assets_;
};

}  // namespace engine

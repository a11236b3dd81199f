// SceneBuilder: turns a SceneDescription into free object trees — every
// object and component first (template instances copied from their
// template), then every field, so references may point anywhere in the same
// file. Every error is collected, each naming the file, the object path, the
// component and the field.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object/SceneObject.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

// An asset a file needs and the C++ type it must be loaded as.
struct AssetNeed {
  AssetRef ref;
  std::type_index type = typeid(void);
};

class SceneBuilder {
 public:
  SceneBuilder(const ComponentRegistry& registry, const AssetLookup& assets)
      : registry_(registry), assets_(assets) {}

  // The roots, outside any scene; empty with `errors` filled on failure.
  std::vector<std::unique_ptr<SceneObject>> Build(const SceneDescription& description,
                                                  std::vector<std::string>& errors) const;

  // Every asset the file refers to, with the type its field (or a template
  // instance) needs, each once; fields of unknown types are skipped here and
  // reported by Build.
  static std::vector<AssetNeed> AssetsNeeded(const SceneDescription& description,
                                             const ComponentRegistry& registry);

 private:
  const ComponentRegistry& registry_;
  const AssetLookup& assets_;
};

}  // namespace engine

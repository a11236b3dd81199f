// Template: a built object tree that is never in a scene — the original that
// instances are copied from (SceneObject::Clone keeps references inside the
// copy pointing into the copy). Made from a template file; shared, immutable.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/FieldTraits.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/AssetLookup.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

class Template {
 public:
  // None, with `errors` filled, when the file does not build.
  static std::shared_ptr<const Template> Build(const SceneDescription& description,
                                               const ComponentRegistry& registry,
                                               const AssetLookup& assets,
                                               std::vector<std::string>& errors);
  // Wraps a tree built in code.
  static std::shared_ptr<const Template> FromTree(std::unique_ptr<SceneObject> root);

  const SceneObject& Root() const { return *root_; }
  const std::string& Name() const { return root_->Name(); }
  std::unique_ptr<SceneObject> Instantiate() const { return root_->Clone(); }

 private:
  explicit Template(std::unique_ptr<SceneObject> root) : root_(std::move(root)) {}
  std::unique_ptr<SceneObject> root_;
};

// Fields holding a template are set from data files by asset reference.
template <>
struct FieldTraits<std::shared_ptr<const Template>> : AssetFieldTraits<Template> {};

}  // namespace engine

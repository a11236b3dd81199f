/*
 * Builds a description's single object tree through SceneBuilder and wraps it as a shared,
 * read-only Template; problems are added to the caller's error list.
 */
#include "engine/scene/Template.h"

#include "engine/scene/SceneBuilder.h"

namespace engine {

std::shared_ptr<const Template> Template::Build(const SceneDescription& description,
                                                const ComponentRegistry& registry,
                                                const AssetLookup& assets,
                                                std::vector<std::string>& errors) {
  if (description.roots.size() != 1) {
    errors.push_back(description.file + ": a template has exactly one root object");
    return nullptr;
  }
  auto roots = SceneBuilder(registry, assets).Build(description, errors);
  if (roots.size() != 1) return nullptr;
  return FromTree(std::move(roots.front()));
}

std::shared_ptr<const Template> Template::FromTree(std::unique_ptr<SceneObject> root) {
  // Root(), Name() and Instantiate() use the tree without a null test, so a Template never exists
  // without one.
  if (!root) return nullptr;
  return std::shared_ptr<const Template>(new Template(std::move(root)));
}

}  // namespace engine

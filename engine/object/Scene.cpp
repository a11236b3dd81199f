/*
 * Places object trees in a scene's root list and looks them up by path. A new tree is first linked
 * to its parent or to the roots and given its scene, and only then attached to the world, so
 * lifecycle callbacks can already reach their scene and surroundings.
 */
#include "engine/object/Scene.h"

#include "engine/object/World.h"

namespace engine {

Scene::~Scene() { roots_.clear(); }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent, bool rectTransform) {
  auto object = std::make_unique<SceneObject>(std::move(name), rectTransform);
  // A parent outside this scene is ignored, and the object becomes a root here.
  if (parent && parent->scene_ == this) return parent->AddChild(std::move(object));
  return Adopt(std::move(object));
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> root) {
  SceneObject& ref = *root;
  root->parent_ = nullptr;
  root->SetSceneRecursive(this);
  roots_.push_back(std::move(root));
  world_.HierarchyChanged();
  world_.Attach(ref);
  return ref;
}

void Scene::AdoptAll(std::vector<std::unique_ptr<SceneObject>> roots) {
  std::vector<Handle<SceneObject>> added;
  for (auto& root : roots) {
    if (!root) continue;
    root->parent_ = nullptr;
    root->SetSceneRecursive(this);
    added.emplace_back(root.get());
    roots_.push_back(std::move(root));
  }
  world_.HierarchyChanged();
  // Handles are used because a callback of one root may destroy another before its turn.
  for (auto& h : added)
    if (SceneObject* root = h.Get()) world_.Attach(*root);
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
  auto copy = original.Clone();
  if (parent && parent->scene_ == this) return parent->AddChild(std::move(copy));
  return Adopt(std::move(copy));
}

SceneObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->Name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    // Roots may share a name, so a miss below one root moves on to the next.
    if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace engine

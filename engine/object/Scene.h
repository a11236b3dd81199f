// Scene: one loaded scene — a name and a list of root objects — with lookups
// by path and by component type. Scenes belong to the World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/SceneObject.h"

namespace engine {

class World;

class Scene {
 public:
  Scene(World& world, std::string name) : world_(world), name_(std::move(name)) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  World& GetWorld() const { return world_; }

  // A new root object (or a child of `parent`, which must be in this scene).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr,
                            bool rectTransform = false);
  // Takes a free tree (a copy of a template, or one built in code) as a root
  // object; its components get their lifecycle calls now.
  SceneObject& Adopt(std::unique_ptr<SceneObject> root);
  // Takes several roots at once: all join the scene before any gets its
  // lifecycle calls, so each may find the others when it is created.
  void AdoptAll(std::vector<std::unique_ptr<SceneObject>> roots);
  // A copy of `original` (anywhere) placed under `parent`, or as a root.
  SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);

  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  // "Root/Child/Grandchild"; none when missing.
  SceneObject* Find(std::string_view path) const;

  template <class T>
  T* FindFirst(bool includeInactive = true) const {
    for (const auto& root : roots_)
      if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = true) const {
    std::vector<T*> out;
    for (const auto& root : roots_)
      for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

 private:
  friend class SceneObject;
  friend class World;

  World& world_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine

// SceneObject: a named node of a scene tree. It owns its children and its
// components; its first component is always its Transform (a RectTransform
// for UI objects). An object outside any scene (a template, or a tree being
// built) gets no lifecycle calls until a scene adopts it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/ComponentCast.h"
#include "engine/object/Object.h"

namespace engine {

class RectTransform;
class Scene;
class Transform;
class World;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "Object", bool rectTransform = false);
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // "Root/Child/Grandchild" within its scene or template.
  std::string Path() const;

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  Transform& GetTransform() const;
  RectTransform* GetRectTransform() const;
  // Swaps the plain transform for a RectTransform keeping the placement.
  RectTransform& EnsureRectTransform();

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  SceneObject& Child(std::size_t index) const { return *children_[index]; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  // A descendant by relative path "a/b/c"; none when missing.
  SceneObject* Find(std::string_view path) const;
  SceneObject& CreateChild(std::string name, bool rectTransform = false);
  SceneObject& AddChild(std::unique_ptr<SceneObject> child);
  // Moves this object under `parent` (none: to the root of its scene). With
  // `keepWorldPlacement` its world placement stays, else its local one.
  void SetParent(SceneObject* parent, bool keepWorldPlacement = true);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingCount()) - 1); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsDescendantOf(const SceneObject& other) const;

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AddComponent(std::move(c));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  Scene* GetScene() const { return scene_; }
  World* GetWorld() const;

  // Destroys the object and its subtree at the end of the frame; an object
  // outside any scene is removed at once.
  void Destroy();
  bool IsDestroyPending() const { return destroyPending_; }

  // A deep copy outside any scene. References held by components of the tree
  // that point inside the tree point to the copy; others keep their target.
  std::unique_ptr<SceneObject> Clone() const;

 private:
  friend class Component;
  friend class Scene;
  friend class World;

  std::size_t SiblingCount() const;
  std::vector<std::unique_ptr<SceneObject>>& SiblingList();
  std::unique_ptr<SceneObject> DetachFromParent();
  void RemoveComponentNow(Component& c);
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<SceneObject> CloneTree(CloneMap& map, std::vector<Component*>& copies) const;

  std::string name_;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
};

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyPending()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !ActiveInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_)
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !ActiveInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (const auto& child : children_)
    for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace engine

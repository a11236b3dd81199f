/*
 * Keeps the object tree: who owns which child and component, and which scene a node belongs to.
 * Structural changes move the owning pointer between a parent's child list and a scene's root
 * list, then tell the world so that it drops cached lookups and runs lifecycle callbacks. A tree
 * outside a scene has no world, so the same methods work on it without callbacks. Cloning builds
 * such a free tree in two steps, first the copies and then their references.
 */
#include "engine/object/SceneObject.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace engine {

SceneObject::SceneObject(std::string name, bool rectTransform) : name_(std::move(name)) {
  std::unique_ptr<Component> t;
  if (rectTransform)
    t = std::make_unique<RectTransform>();
  else
    t = std::make_unique<Transform>();
  // Set directly instead of through AddComponent; the transform must be the first component
  // because GetTransform casts the front without a check.
  t->owner_ = this;
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Children first, then components, so nothing sees a half-gone parent.
  children_.clear();
  components_.clear();
}

std::string SceneObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// Only a change of the object's own flag matters here; RefreshActive then works out which
// components below it really become live or stop.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (World* world = GetWorld()) {
    world->HierarchyChanged();
    world->RefreshActive(*this);
  }
}

Transform& SceneObject::GetTransform() const {
  return static_cast<Transform&>(*components_.front());
}

RectTransform* SceneObject::GetRectTransform() const {
  return ComponentCast<RectTransform>(components_.front().get());
}

RectTransform& SceneObject::EnsureRectTransform() {
  if (RectTransform* rt = GetRectTransform()) return *rt;
  // The new transform copies the placement of the old one, which therefore has to exist until the
  // swap below.
  auto rt = std::make_unique<RectTransform>(GetTransform());
  rt->owner_ = this;
  RectTransform& ref = *rt;
  Component& old = *components_.front();
  // The registry holds plain pointers, so its slot must move to the replacement before the
  // assignment below frees the old transform. References to the old transform are invalid
  // afterwards.
  if (World* world = GetWorld()) world->ReplaceRegistered(old, ref);
  components_.front() = std::move(rt);
  return ref;
}

// Walks down one path part at a time. For "a/b" the first turn looks for child "a" and leaves "b";
// the second finds "b" and leaves an empty path, which ends the loop. Only the first child of a
// given name is followed, and an empty path gives none rather than this object.
SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty() && current) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->children_)
      if (child->name_ == part) {
        next = child.get();
        break;
      }
    current = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<SceneObject*>(current == this ? nullptr : current);
}

SceneObject& SceneObject::CreateChild(std::string name, bool rectTransform) {
  return AddChild(std::make_unique<SceneObject>(std::move(name), rectTransform));
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  SceneObject& ref = *child;
  child->parent_ = this;
  children_.push_back(std::move(child));
  if (World* world = GetWorld()) world->HierarchyChanged();
  // Attach runs only when the child enters a different scene, after it is linked and its subtree
  // knows the scene. Within a free tree both scenes are null and nothing is called.
  if (ref.scene_ != scene_) {
    ref.SetSceneRecursive(scene_);
    if (World* world = GetWorld()) world->Attach(ref);
  }
  return ref;
}

// Needs a parent or a scene; callers rule out a free root first, since it has no list.
std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() {
  if (parent_) return parent_->children_;
  return scene_->roots_;
}

std::size_t SceneObject::SiblingCount() const {
  if (parent_) return parent_->children_.size();
  // A free root counts as its own only sibling, so SetAsLastSibling asks for index 0.
  return scene_ ? scene_->roots_.size() : 1;
}

int SceneObject::SiblingIndex() const {
  if (!parent_ && !scene_) return 0;
  auto& list = const_cast<SceneObject*>(this)->SiblingList();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_ && !scene_) return;
  auto& list = SiblingList();
  const int from = SiblingIndex();
  // Out-of-range indices land on the nearest end. The index is the final position: moving A to 2
  // in A B C D first leaves B C D, then gives B C A D.
  const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  auto self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
  if (World* world = GetWorld()) world->HierarchyChanged();
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
  for (const SceneObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

// Hands ownership to the caller, and dropping the result destroys the object. The scene pointer is
// left as it was, so the world is still reachable; a caller that moves the object elsewhere must
// update it. A free root gives null.
std::unique_ptr<SceneObject> SceneObject::DetachFromParent() {
  if (!parent_ && !scene_) return nullptr;
  auto& list = SiblingList();
  auto it =
      std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (it == list.end()) return nullptr;
  auto self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  if (World* world = GetWorld()) world->HierarchyChanged();
  return self;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorldPlacement) {
  if (parent == parent_ && (parent || scene_)) return;
  // Parenting under itself or a descendant would make a cycle of owners cut off from the scene.
  if (parent == this || (parent && parent->IsDescendantOf(*this))) {
    if (World* world = GetWorld())
      world->GetLog().Error("Cannot parent " + Path() + " under itself");
    return;
  }
  if (!parent_ && !scene_) return;  // a free tree belongs to whoever holds it
  Scene* targetScene = parent ? parent->scene_ : scene_;
  if (scene_ && !targetScene) {
    if (World* world = GetWorld())
      world->GetLog().Error("Cannot move " + Path() + " out of its scene into a template");
    return;
  }

  // World placement and active state depend on the parent chain, so they are read before the
  // object leaves it.
  Transform& t = GetTransform();
  const Vector3 position = t.Position();
  const Vector3 rotation = t.EulerAngles();
  const Vector3 scale = t.LossyScale();
  const bool wasActive = ActiveInHierarchy();

  Scene* oldScene = scene_;
  auto self = DetachFromParent();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(self));
  } else {
    targetScene->roots_.push_back(std::move(self));
  }
  if (targetScene != oldScene) SetSceneRecursive(targetScene);

  if (keepWorldPlacement) {
    t.SetPosition(position);
    t.SetEulerAngles(rotation);
    const Vector3 parentScale = parent ? parent->GetTransform().LossyScale() : Vector3::One();
    // A parent axis scaled to zero cannot be divided out, so the world scale is used as the local
    // one. Otherwise a world scale of 2 under a parent scale of 4 becomes 0.5.
    auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
    t.SetLocalScale({safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                     safeDiv(scale.z, parentScale.z)});
  }

  World* world = GetWorld();
  if (!world) return;
  // A tree coming from outside a scene has never been registered and needs the full attach. One
  // that was in a scene gets callbacks only if the move changed whether it is active.
  if (!oldScene)
    world->Attach(*this);
  else if (wasActive != ActiveInHierarchy())
    world->RefreshActive(*this);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& ref = *component;
  component->owner_ = this;
  components_.push_back(std::move(component));
  // The owner and list entry are already in place, because this may run OnCreate and OnEnable at
  // once.
  if (World* world = GetWorld()) world->AttachComponent(ref);
  return ref;
}

// Frees the component without any callbacks; the world tears it down and unregisters it before
// calling this.
void SceneObject::RemoveComponentNow(Component& c) {
  if (&c == components_.front().get()) return;  // the transform stays
  std::erase_if(components_, [&c](const auto& p) { return p.get() == &c; });
  if (World* world = GetWorld()) world->HierarchyChanged();
}

World* SceneObject::GetWorld() const { return scene_ ? &scene_->GetWorld() : nullptr; }

void SceneObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->SetSceneRecursive(scene);
}

void SceneObject::Destroy() {
  if (World* world = GetWorld()) {
    world->RequestDestroy(*this);
    return;
  }
  // A child of a free tree is freed at once, so it must not be used after this call. A free root
  // belongs to its holder and is left alone.
  if (parent_) {
    auto self = DetachFromParent();  // freed here
  }
}

// Copies the subtree and records each original with its copy in the map. References are not
// corrected here, since their targets may not have been copied yet.
std::unique_ptr<SceneObject> SceneObject::CloneTree(CloneMap& map,
                                                    std::vector<Component*>& copies) const {
  auto copy = std::make_unique<SceneObject>(name_);
  copy->activeSelf_ = activeSelf_;
  // Drops the transform made by the constructor so that the cloned one takes the first place.
  copy->components_.clear();
  map.Add(this, copy.get());
  for (const auto& c : components_) {
    // The transform always comes along: a copy of an object that is being
    // destroyed still needs one.
    if (c->IsDestroyPending() && c != components_.front()) continue;
    auto cc = c->Clone();
    cc->owner_ = copy.get();
    map.Add(c.get(), cc.get());
    copies.push_back(cc.get());
    copy->components_.push_back(std::move(cc));
  }
  for (const auto& child : children_) {
    if (child->destroyPending_) continue;
    auto cc = child->CloneTree(map, copies);
    cc->parent_ = copy.get();
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

std::unique_ptr<SceneObject> SceneObject::Clone() const {
  CloneMap map;
  std::vector<Component*> copies;
  auto copy = CloneTree(map, copies);
  // Runs after the whole tree is copied, so a component can refer to an object that comes later in
  // the tree.
  for (Component* c : copies) c->Type().RemapReferences(*c, map);
  return copy;
}

}  // namespace engine

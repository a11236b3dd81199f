/*
 * Runs the lifecycle of components and the delayed destruction of objects, components and scenes.
 * Attached components enter a flat registry, which the start, update and fixed update passes walk;
 * activity changes lead to the create, enable and disable callbacks. Destroy requests only mark
 * and queue their targets, and FlushDestroyed later runs the final callbacks and frees them.
 * Structural changes raise a hierarchy version that makes cached type lookups stale.
 */
#include "engine/object/World.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"
#include "engine/base/Threading.h"
#include "engine/object/Component.h"
#include "engine/object/Transform.h"

namespace engine {

namespace {
// Marks a component that has no slot in the registry.
constexpr std::size_t kUnregistered = static_cast<std::size_t>(-1);
// Destruction may cause more destruction (OnDestroy destroying others); a
// frame settles it in at most this many rounds and leaves the rest for the
// next frame rather than looping forever.
constexpr int kMaxDestroyRounds = 16;

// A snapshot that stays usable when callbacks add or remove components; destroyed ones read as
// none.
std::vector<Handle<Component>> ComponentHandles(const SceneObject& object) {
  std::vector<Handle<Component>> out;
  for (const auto& c : object.Components()) out.emplace_back(c.get());
  return out;
}

std::vector<Handle<SceneObject>> ChildHandles(const SceneObject& object) {
  std::vector<Handle<SceneObject>> out;
  for (const auto& c : object.Children()) out.emplace_back(c.get());
  return out;
}
}  // namespace

// The persistent scene is kept apart from the scene list, so Scenes() does not return it and
// UnloadScene refuses it.
World::World(Log& log) : log_(log), persistent_(std::make_unique<Scene>(*this, "Persistent")) {}

// Shutting down here lets the last callbacks run while the world's members still exist.
World::~World() { Shutdown(); }

// ---------------------------------------------------------------- type index

std::size_t World::NextIndexKey() {
  // The counter is shared by the whole process and atomic, so two threads asking at once get
  // different keys.
  static std::atomic<std::size_t> next{0};
  return next++;
}

const std::vector<void*>& World::Indexed(std::size_t key, bool includeInactive,
                                         const std::function<std::vector<void*>()>& find) const {
  // Each key has two neighbouring slots: key 3 uses 6 for active objects only and 7 when inactive
  // ones are included.
  const std::size_t slot = key * 2 + (includeInactive ? 1 : 0);
  if (slot >= typeIndex_.size()) typeIndex_.resize(slot + 1);
  TypeIndex& index = typeIndex_[slot];
  // The search runs again only if the hierarchy changed since the last one. The returned list is
  // the cache itself, so a later call for the same slot may refill it.
  if (!index.built || index.version != hierarchyVersion_) {
    index.found = find();
    index.version = hierarchyVersion_;
    index.built = true;
  }
  return index.found;
}

// Gives the highest motion among live components, relying on the order of the Motion values. Null
// entries are slots of unregistered components.
Motion World::UpdateMotion() const {
  Motion motion = Motion::Still;
  for (const Component* c : registry_)
    if (c && c->live_ && !c->destroyPending_ && c->updateMotion_ > motion)
      motion = c->updateMotion_;
  return motion;
}

std::optional<float> World::UpdateMotionSpeed() const {
  std::optional<float> fastest;
  for (const Component* c : registry_) {
    if (!c || !c->live_ || c->destroyPending_ || c->updateMotion_ != Motion::Moving) continue;
    // One moving component without a positive speed makes the answer unknown: speeds 2 and 5 give
    // 5, but 2 and 0 give none. The negated test also catches NaN. With nothing moving the result
    // is none as well.
    if (!(c->updateMotionSpeed_ > 0)) return std::nullopt;
    fastest = std::max(fastest.value_or(0.0f), c->updateMotionSpeed_);
  }
  return fastest;
}

// ---------------------------------------------------------------- scenes

Scene& World::CreateScene(std::string name) {
  HierarchyChanged();
  scenes_.push_back(std::make_unique<Scene>(*this, std::move(name)));
  // The newest scene becomes the active one immediately.
  activeScene_ = scenes_.back().get();
  return *activeScene_;
}

void World::UnloadScene(Scene& scene) {
  if (&scene == persistent_.get()) return;
  if (std::find(pendingScenes_.begin(), pendingScenes_.end(), &scene) != pendingScenes_.end())
    return;
  // The roots are only marked and queued here; FlushDestroyed frees the scene itself. The check
  // above keeps the scene from being queued twice, which would use it after it was freed.
  pendingScenes_.push_back(&scene);
  for (const auto& root : scene.roots_) RequestDestroy(*root);
}

std::vector<Scene*> World::Scenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  return out;
}

void World::MarkPersistent(SceneObject& object) {
  // Only roots can change scene this way, so the whole tree around the object moves along.
  SceneObject* root = &object;
  while (root->parent_) root = root->parent_;
  if (!root->scene_ || root->scene_ == persistent_.get()) return;
  auto self = root->DetachFromParent();
  if (!self) return;
  HierarchyChanged();
  // The components stay registered throughout, so the move causes no lifecycle callbacks.
  root->SetSceneRecursive(persistent_.get());
  persistent_->roots_.push_back(std::move(self));
}

// ---------------------------------------------------------------- lifecycle

void World::Call(Component& c, void (Component::*callback)(), const char* what) {
  // Bad content must never take the game down: a failing callback is logged
  // and the frame goes on.
  try {
    (c.*callback)();
  } catch (const std::exception& e) {
    log_.Error(std::string("Exception in ") + what + " of " + c.Type().Name() + " on " +
               c.Owner().Path() + ": " + e.what());
  } catch (...) {
    log_.Error(std::string("Exception in ") + what + " of " + c.Type().Name() + " on " +
               c.Owner().Path());
  }
}

void World::Register(Component& c) {
  if (c.registryIndex_ != kUnregistered) return;
  c.registryIndex_ = registry_.size();
  registry_.push_back(&c);
  HierarchyChanged();
}

void World::Unregister(Component& c) {
  if (c.registryIndex_ == kUnregistered) return;
  // The slot is emptied rather than erased, so a running pass neither skips nor repeats
  // components. Compact closes the gap later.
  registry_[c.registryIndex_] = nullptr;
  c.registryIndex_ = kUnregistered;
  ++holes_;
  HierarchyChanged();
}

void World::RegisterTree(SceneObject& object) {
  for (auto& c : object.components_) Register(*c);
  for (auto& child : object.children_) RegisterTree(*child);
}

void World::Attach(SceneObject& root) {
  // The whole tree is registered before the first callback, because RefreshComponent passes over
  // unregistered components.
  RegisterTree(root);
  RefreshActive(root);
}

void World::AttachComponent(Component& c) {
  Register(c);
  RefreshLive(c);
}

// Compares what the component should be with what it is and calls only what differs. OnCreate
// comes once, when the object is first active, even if the component itself is disabled.
void World::RefreshComponent(Component& c, bool objectActive) {
  if (c.destroyed_ || c.registryIndex_ == kUnregistered) return;
  if (objectActive && !c.created_ && !c.destroyPending_) {
    // Flags are set before their callbacks, so a nested refresh from inside one does not call it
    // again.
    c.created_ = true;
    Call(c, &Component::OnCreate, "OnCreate");
  }
  // Read after OnCreate, so a component that disables itself or asks to be destroyed there gets no
  // OnEnable.
  const bool want = objectActive && c.created_ && c.enabled_ && !c.destroyPending_;
  if (want && !c.live_) {
    c.live_ = true;
    Call(c, &Component::OnEnable, "OnEnable");
  } else if (!want && c.live_) {
    c.live_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
}

void World::RefreshLive(Component& c) {
  if (c.owner_) RefreshComponent(c, c.owner_->ActiveInHierarchy());
}

void World::RefreshActive(SceneObject& object) {
  // Callbacks may change the tree; walk handles, not references.
  Handle<SceneObject> self(object);
  const auto components = ComponentHandles(object);
  for (auto& h : components) {
    if (!self) return;
    // The active state is worked out anew for each component, since the callback of the one before
    // may have switched the object off.
    if (Component* c = h.Get()) RefreshComponent(*c, self->ActiveInHierarchy());
  }
  // The object may be gone after the callbacks, and its child list with it.
  if (!self) return;
  for (auto& h : ChildHandles(object))
    if (SceneObject* child = h.Get()) RefreshActive(*child);
}

// The replacement takes over the slot and lifecycle state without callbacks. Carrying over the
// started flag keeps Start from running a second time.
void World::ReplaceRegistered(Component& old, Component& replacement) {
  if (old.registryIndex_ == kUnregistered) return;
  registry_[old.registryIndex_] = &replacement;
  replacement.registryIndex_ = old.registryIndex_;
  old.registryIndex_ = kUnregistered;
  replacement.created_ = old.created_;
  replacement.live_ = old.live_;
  replacement.started_ = old.started_;
  HierarchyChanged();
}

// ---------------------------------------------------------------- frame passes

template <class Pass>
void World::RunPass(Pass pass) {
  // While the depth is above zero Compact does nothing, so slots keep their positions and the
  // count taken below stays within range.
  ++passDepth_;
  // Components added during the pass wait for the next one.
  const std::size_t n = registry_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Read by index at each step, because a callback that adds a component may make the registry
    // reallocate.
    Component* c = registry_[i];
    if (c && c->live_ && !c->destroyPending_) pass(*c);
  }
  --passDepth_;
  Compact();
}

void World::RunStarts() {
  RunPass([this](Component& c) {
    if (c.started_) return;
    // Set before the call, so a Start that throws is logged once and not tried again.
    c.started_ = true;
    Call(c, &Component::Start, "Start");
  });
}

void World::RunUpdate() {
  RunPass([this](Component& c) {
    // A component enabled after this frame's starts waits for the next RunStarts before it gets
    // updates.
    if (c.started_) Call(c, &Component::Update, "Update");
  });
}

void World::RunFixedUpdate() {
  RunPass([this](Component& c) {
    if (c.started_) Call(c, &Component::FixedUpdate, "FixedUpdate");
  });
}

void World::Compact() {
  if (passDepth_ > 0 || holes_ == 0) return;
  std::erase(registry_, nullptr);
  // Closing gaps shifts later entries, so the stored indices must follow: in A, null, B the index
  // of B goes from 2 to 1.
  for (std::size_t i = 0; i < registry_.size(); ++i) registry_[i]->registryIndex_ = i;
  holes_ = 0;
}

// ---------------------------------------------------------------- destruction

void World::MarkPending(SceneObject& object) {
  HierarchyChanged();
  object.destroyPending_ = true;
  // Marking the whole subtree at once stops updates and GetComponent lookups for it, although the
  // objects live on until the flush.
  for (auto& c : object.components_) c->destroyPending_ = true;
  for (auto& child : object.children_) MarkPending(*child);
}

void World::RequestDestroy(SceneObject& object) {
  if (object.destroyPending_) return;
  MarkPending(object);
  // Only the top of the subtree is queued. The handle reads as none if an earlier destruction has
  // already freed it.
  pendingObjects_.emplace_back(object);
}

void World::RequestDestroy(Component& c) {
  if (c.destroyPending_) return;
  // An object relies on its first component being a transform, so that one goes only with its
  // object.
  if (&c == static_cast<Component*>(&c.Owner().GetTransform())) {
    log_.Warning("A transform cannot be destroyed on its own: " + c.Owner().Path());
    return;
  }
  c.destroyPending_ = true;
  HierarchyChanged();
  pendingComponents_.emplace_back(c);
}

void World::Teardown(Component& c) {
  // Set first so that a refresh during the callbacks below cannot enable the component again.
  c.destroyPending_ = true;
  if (c.live_) {
    c.live_ = false;
    Call(c, &Component::OnDisable, "OnDisable");
  }
  // OnDestroy pairs with OnCreate: a component whose object was never active gets neither.
  if (c.created_ && !c.destroyed_) {
    c.destroyed_ = true;
    Call(c, &Component::OnDestroy, "OnDestroy");
  }
  Unregister(c);
}

// Callbacks run on an object before its children, while the tree is still linked. Handles cover
// subtrees that a callback frees on the way.
void World::TeardownTree(SceneObject& object) {
  Handle<SceneObject> self(object);
  object.destroyPending_ = true;
  for (auto& h : ComponentHandles(object))
    if (Component* c = h.Get()) Teardown(*c);
  if (!self) return;
  for (auto& h : ChildHandles(object))
    if (SceneObject* child = h.Get()) TeardownTree(*child);
}

void World::DestroyObjectNow(SceneObject& object) {
  Handle<SceneObject> self(object);
  TeardownTree(object);
  if (!self) return;
  // Anything registered under it meanwhile (OnDestroy adding children) goes too.
  auto collect = [&](auto& me, SceneObject& o) -> void {
    for (auto& c : o.components_) Unregister(*c);
    for (auto& child : o.children_) me(me, *child);
  };
  // Clears the remaining plain pointers from the registry before the memory behind them is freed.
  collect(collect, object);
  auto owned = object.DetachFromParent();  // freed at the end of this scope
}

void World::FlushDestroyed() {
  for (int round = 0; round < kMaxDestroyRounds; ++round) {
    if (pendingObjects_.empty() && pendingComponents_.empty() && pendingScenes_.empty()) return;
    // The queue is moved out so that callbacks can add requests without disturbing the loop. If
    // destroying A asks for B, B waits for the next round.
    auto objects = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& h : objects)
      if (SceneObject* o = h.Get()) DestroyObjectNow(*o);

    auto components = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& h : components) {
      // A component whose object was freed just above reads as none and is skipped.
      if (Component* c = h.Get()) {
        Teardown(*c);
        c->Owner().RemoveComponentNow(*c);
      }
    }

    auto scenes = std::move(pendingScenes_);
    pendingScenes_.clear();
    for (Scene* scene : scenes) {
      // Looks at the back again each time, because callbacks may add or remove roots.
      while (!scene->roots_.empty()) {
        SceneObject* last = scene->roots_.back().get();
        DestroyObjectNow(*last);
        // Drops a root that is still in the list after its destruction, so the loop always moves
        // on.
        if (!scene->roots_.empty() && scene->roots_.back().get() == last) scene->roots_.pop_back();
      }
      if (activeScene_ == scene) activeScene_ = nullptr;
      HierarchyChanged();
      std::erase_if(scenes_, [scene](const auto& s) { return s.get() == scene; });
    }
    // After the active scene is unloaded, the most recently created one that remains takes its
    // place.
    if (!activeScene_ && !scenes_.empty()) activeScene_ = scenes_.back().get();
  }
  Compact();
}

void World::Shutdown() {
  auto teardownScene = [this](Scene& scene) {
    while (!scene.roots_.empty()) {
      SceneObject* last = scene.roots_.back().get();
      DestroyObjectNow(*last);
      if (!scene.roots_.empty() && scene.roots_.back().get() == last) scene.roots_.pop_back();
    }
  };
  // Ordinary scenes go first, so their last callbacks can still reach persistent objects.
  for (auto& s : scenes_) teardownScene(*s);
  teardownScene(*persistent_);
  HierarchyChanged();
  scenes_.clear();
  activeScene_ = nullptr;
  pendingObjects_.clear();
  pendingComponents_.clear();
  // The queued scene pointers refer to scenes freed above. With the lists empty, a second
  // shutdown, such as the one from the destructor, finds nothing left to do.
  pendingScenes_.clear();
  Compact();
}

}  // namespace engine

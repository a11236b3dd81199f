// World: every scene of a running application plus the persistent scene of
// objects that survive scene loads; it runs the component lifecycle, the
// per-frame Start/Update/FixedUpdate passes and the deferred destruction at
// the end of the frame. It also holds the application's service registry.
// Components run in the order they joined the world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/Handle.h"
#include "engine/object/Scene.h"
#include "engine/object/ServiceRegistry.h"

namespace engine {

class Log;

class World {
 public:
  explicit World(Log& log);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Log& GetLog() const { return log_; }
  ServiceRegistry& Services() { return services_; }
  const ServiceRegistry& Services() const { return services_; }

  // Scenes. The newest scene is the active one unless another is chosen.
  Scene& CreateScene(std::string name);
  // Destroys the scene's objects, and then the scene, at the end of the frame.
  void UnloadScene(Scene& scene);
  std::vector<Scene*> Scenes() const;
  Scene* ActiveScene() const { return activeScene_; }
  void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
  Scene& PersistentScene() { return *persistent_; }
  // Moves the object's whole tree into the persistent scene.
  void MarkPersistent(SceneObject& object);

  template <class T>
  T* FindFirst(bool includeInactive = true) const {
    for (const auto& s : scenes_)
      if (T* t = s->FindFirst<T>(includeInactive)) return t;
    return persistent_->FindFirst<T>(includeInactive);
  }
  // Every T in the scenes (then the persistent one), in hierarchy order.
  // The lists are indexed per type: found once, and kept until the
  // hierarchy changes (an object or component added, removed, moved,
  // reordered, shown or hidden, or marked for destruction).
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = true) const {
    const std::vector<void*>& found = Indexed(IndexKey<T>(), includeInactive, [&] {
      std::vector<void*> all;
      for (const auto& s : scenes_)
        for (T* t : s->FindAll<T>(includeInactive)) all.push_back(t);
      for (T* t : persistent_->FindAll<T>(includeInactive)) all.push_back(t);
      return all;
    });
    std::vector<T*> out;
    out.reserve(found.size());
    for (void* p : found) out.push_back(static_cast<T*>(p));
    return out;
  }
  // Counts every change of the hierarchy that the type index follows.
  std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }
  void HierarchyChanged() { ++hierarchyVersion_; }

  // Frame passes, called by the application's frame loop.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void FlushDestroyed();
  // Destroys everything at once (application end), with OnDisable/OnDestroy.
  void Shutdown();

  // The highest UpdateMotion of the live components.
  Motion UpdateMotion() const;
  // The fastest speed the moving live components said (canvas units per
  // second); none when one of them did not say or none moves.
  std::optional<float> UpdateMotionSpeed() const;

  std::size_t LiveComponentCount() const { return registry_.size() - holes_; }

 private:
  friend class Component;
  friend class Scene;
  friend class SceneObject;

  void Attach(SceneObject& root);
  void AttachComponent(Component& c);
  void RefreshActive(SceneObject& object);
  void RefreshLive(Component& c);
  void RefreshComponent(Component& c, bool objectActive);
  void RequestDestroy(SceneObject& object);
  void RequestDestroy(Component& c);
  void ReplaceRegistered(Component& old, Component& replacement);

  void Register(Component& c);
  void Unregister(Component& c);
  void RegisterTree(SceneObject& object);
  void MarkPending(SceneObject& object);
  void Teardown(Component& c);
  void TeardownTree(SceneObject& object);
  void DestroyObjectNow(SceneObject& object);
  void Call(Component& c, void (Component::*callback)(), const char* what);
  template <class Pass>
  void RunPass(Pass pass);
  void Compact();

  struct TypeIndex {
    std::uint64_t version = 0;
    bool built = false;
    std::vector<void*> found;
  };
  static std::size_t NextIndexKey();
  template <class T>
  static std::size_t IndexKey() {
    static const std::size_t key = NextIndexKey();
    return key;
  }
  const std::vector<void*>& Indexed(std::size_t key, bool includeInactive,
                                    const std::function<std::vector<void*>()>& find) const;

  Log& log_;
  ServiceRegistry services_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* activeScene_ = nullptr;

  std::vector<Component*> registry_;  // creation order; null where one left
  std::size_t holes_ = 0;
  int passDepth_ = 0;

  std::uint64_t hierarchyVersion_ = 1;
  // By [key * 2 + includeInactive].
  mutable std::vector<TypeIndex> typeIndex_;

  std::vector<Handle<SceneObject>> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;
  std::vector<Scene*> pendingScenes_;
};

}  // namespace engine

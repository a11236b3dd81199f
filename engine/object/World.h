// World: every scene of a running application plus the persistent scene of
// objects that survive scene loads; it runs the component lifecycle, the
// per-frame Start/Update/FixedUpdate passes and the deferred destruction at
// the end of the frame. It also holds the application's service registry.
// Components run in the order they joined the world.
#pragma once

#include <memory>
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
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = true) const {
    std::vector<T*> out;
    for (const auto& s : scenes_)
      for (T* t : s->FindAll<T>(includeInactive)) out.push_back(t);
    for (T* t : persistent_->FindAll<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Frame passes, called by the application's frame loop.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void FlushDestroyed();
  // Destroys everything at once (application end), with OnDisable/OnDestroy.
  void Shutdown();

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

  Log& log_;
  ServiceRegistry services_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* activeScene_ = nullptr;

  std::vector<Component*> registry_;  // creation order; null where one left
  std::size_t holes_ = 0;
  int passDepth_ = 0;

  std::vector<Handle<SceneObject>> pendingObjects_;
  std::vector<Handle<Component>> pendingComponents_;
  std::vector<Scene*> pendingScenes_;
};

}  // namespace engine

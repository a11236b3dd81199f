// Singleton<T>: the single-instance base of the game's long-lived managers.
// Instance finds the one T in the loaded scenes or makes it on a new object
// that survives scene loads; once that object is destroyed (the game is
// quitting) it never makes another and answers none. A T that overrides
// OnDestroy calls Singleton<T>::OnDestroy. GameRuntime::Reset forgets the
// instance and the quitting flag of every T.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Threading.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/World.h"
#include "runtime/GameRuntime.h"

template <class T>
class Singleton : public engine::Behaviour {
 public:
  static T* Instance();

 protected:
  void OnDestroy() override;

 private:
  // The statics belong to one runtime generation; after a reset they start over.
  static void SyncWithRuntime() {
    std::lock_guard guard(_lock);
    const std::uint64_t current = GameRuntime::Generation();
    if (_generation == current) return;
    _generation = current;
    _instance.Reset();
    applicationIsQuitting = false;
  }

  static inline engine::Handle<T> _instance;
  static inline std::recursive_mutex _lock;  // a T made here may ask for itself
  static inline bool applicationIsQuitting = false;
  static inline std::uint64_t _generation = 0;
};

template <class T>
T* Singleton<T>::Instance() {
  SyncWithRuntime();
  engine::World* world = GameRuntime::World();
  if (!world) return nullptr;
  engine::Log& log = world->GetLog();
  const std::string typeName = T::kTypeName;
  if (applicationIsQuitting) {
    log.Warning("[Singleton] Instance '" + typeName +
                "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  std::lock_guard guard(_lock);
  if (T* found = _instance.Get()) return found;

  _instance = engine::Handle<T>(world->FindFirst<T>());
  if (world->FindAll<T>().size() > 1) {
    log.Error(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
        "Reopenning the scene might fix it.");
    return _instance.Get();
  }
  if (!_instance) {
    engine::Scene* scene = world->ActiveScene();
    engine::SceneObject& object =
        (scene ? *scene : world->PersistentScene()).CreateObject("(singleton) " + typeName);
    _instance = engine::Handle<T>(&object.AddComponent<T>());
    world->MarkPersistent(object);
    log.Info("[Singleton] An instance of " + typeName + " is needed in the scene, so '" +
             object.Name() + "' was created with MarkPersistent.");
  } else {
    log.Info("[Singleton] Using instance already created: " + _instance->Owner().Name());
  }
  return _instance.Get();
}

template <class T>
void Singleton<T>::OnDestroy() {
  engine::World* world = GetWorld();
  if (world) world->GetLog().Info("We are destroying" + Owner().Name());
  // Only the attached application quitting counts: an old test application
  // torn down after the next one was attached must not stop the new managers.
  SyncWithRuntime();
  if (world && world == GameRuntime::World()) applicationIsQuitting = true;
}

// Component: behaviour attached to a scene object. The world calls, in this
// order over a component's life: OnCreate (once, when its object is first
// active in a scene), OnEnable / OnDisable (each time it becomes live or stops
// being live), Start (once, before its first FixedUpdate or Update), Update
// (every frame), FixedUpdate (every fixed step), OnDestroy (at the end of the
// frame in which it or its object was destroyed). Only objects in a scene get
// these calls; templates stay inert.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Motion.h"
#include "engine/object/ComponentType.h"
#include "engine/object/Object.h"

namespace engine {

class SceneObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  // A copy keeps the enabled flag and the fields; it has no owner yet.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  virtual const ComponentType& Type() const = 0;
  virtual std::unique_ptr<Component> Clone() const = 0;

  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  // The world of the owner's scene; none for a template.
  World* GetWorld() const;
  const std::string& Name() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy of a scene.
  bool IsActiveAndEnabled() const { return live_; }
  bool IsDestroyPending() const { return destroyPending_; }
  // Destroys this component at the end of the frame.
  void Destroy();

  // Calls an operation registered by name in the component's type; false
  // when there is none.
  bool CallOperation(std::string_view name);

  template <class T>
  T* GetComponent() const;

  // What this component's own Update does to the picture: Still unless it
  // says so. One that plays a looping idle animation itself (a pulse, a
  // sway) says Looping, so that a window may slow it down with the other
  // looping animations while nobody touches (Application::SecondsToNextFrame).
  // One that moves at an even speed may say how fast, in canvas units per
  // second: a window then draws it no oftener than smooth motion needs.
  Motion UpdateMotion() const { return updateMotion_; }
  float UpdateMotionSpeed() const { return updateMotionSpeed_; }
  void SetUpdateMotion(Motion motion, float unitsPerSecond = 0) {
    updateMotion_ = motion;
    updateMotionSpeed_ = unitsPerSecond;
  }

 protected:
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;  // OnCreate ran
  bool live_ = false;     // OnEnable ran and OnDisable has not since
  bool started_ = false;  // Start ran
  bool destroyPending_ = false;
  bool destroyed_ = false;  // OnDestroy ran
  Motion updateMotion_ = Motion::Still;
  float updateMotionSpeed_ = 0;  // 0: not said
  std::size_t registryIndex_ = static_cast<std::size_t>(-1);
};

}  // namespace engine

// Component::GetComponent is defined with SceneObject, which needs Component.
#include "engine/object/SceneObject.h"

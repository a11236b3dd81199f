// GearLoader: turns the loading screen's gear a fixed step every frame, so
// it keeps turning at the same pace however long a frame takes.
#pragma once

#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"

class GearLoader : public engine::Behaviour {
  ENGINE_COMPONENT(GearLoader)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("gear", &GearLoader::gear).Field("rotateSpeed", &GearLoader::rotateSpeed);
  }

  engine::Handle<engine::SceneObject> gear;

  engine::Vector3 RotateSpeed() const { return rotateSpeed; }

 protected:
  void Update() override;

 private:
  // Degrees about x, y and z per frame.
  engine::Vector3 rotateSpeed{0, 0, -0.5f};
};

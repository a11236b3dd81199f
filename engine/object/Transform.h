// Transform: every scene object's placement — local position, rotation
// (Euler degrees about x, y, z) and scale, relative to its parent — and the
// world placement derived from the parent chain. The hierarchy itself lives
// on SceneObject; these calls forward to it.
#pragma once

#include "engine/base/Matrix4.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace engine {

class Transform : public Component {
  ENGINE_COMPONENT(Transform)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("localPosition", &Transform::localPosition_)
        .Field("localRotation", &Transform::localEulerAngles_)
        .Field("localScale", &Transform::localScale_);
  }

  Vector3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Vector3 LocalEulerAngles() const { return localEulerAngles_; }
  void SetLocalEulerAngles(Vector3 e) { localEulerAngles_ = e; }
  Vector3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }

  // World placement. Rotation and scale compose per axis, which is exact for
  // turns about z and for unrotated scaling — the cases a 2D game has.
  Vector3 Position() const;
  void SetPosition(Vector3 world);
  Vector3 EulerAngles() const;
  void SetEulerAngles(Vector3 world);
  Vector3 LossyScale() const;

  // Adds a rotation in degrees to the local rotation.
  void Rotate(Vector3 eulerDelta) { localEulerAngles_ = localEulerAngles_ + eulerDelta; }

  Matrix4 LocalMatrix() const;
  Matrix4 LocalToWorld() const;
  Matrix4 WorldToLocal() const { return LocalToWorld().AffineInverse(); }

  Transform* Parent() const;

 private:
  Vector3 localPosition_{};
  Vector3 localEulerAngles_{};
  Vector3 localScale_ = Vector3::One();
};

}  // namespace engine

/*
 * Derives world placement from local values by recursing up the parent chain on each call; nothing
 * is cached, so a change to a parent shows at once in its descendants.
 */
#include "engine/object/Transform.h"

#include "engine/object/SceneObject.h"

namespace engine {

Transform* Transform::Parent() const {
  SceneObject* parent = Owner().Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

Matrix4 Transform::LocalMatrix() const {
  return Matrix4::TRS(localPosition_, localEulerAngles_, localScale_);
}

Matrix4 Transform::LocalToWorld() const {
  const Transform* parent = Parent();
  // The local matrix applies first, then the parent's.
  return parent ? parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Vector3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? parent->LocalToWorld().TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* parent = Parent();
  localPosition_ = parent ? parent->WorldToLocal().TransformPoint(world) : world;
}

Vector3 Transform::EulerAngles() const {
  const Transform* parent = Parent();
  return parent ? parent->EulerAngles() + localEulerAngles_ : localEulerAngles_;
}

void Transform::SetEulerAngles(Vector3 world) {
  const Transform* parent = Parent();
  // With the parent at 30 degrees, a world angle of 90 is stored as 60.
  localEulerAngles_ = parent ? world - parent->EulerAngles() : world;
}

Vector3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  if (!parent) return localScale_;
  const Vector3 p = parent->LossyScale();
  // Parent scale (2, 2, 1) and local scale (0.5, 3, 1) give (1, 6, 1).
  return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

}  // namespace engine

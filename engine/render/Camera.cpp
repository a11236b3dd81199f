/*
 * Picks the main camera and converts between world positions and canvas units by shifting to the
 * camera's position and scaling.
 */
#include "engine/render/Camera.h"

#include "engine/object/Transform.h"
#include "engine/object/World.h"

namespace engine {

Camera* Camera::Main(const World& world) {
  for (Camera* c : world.FindAll<Camera>(false))
    if (c->isMain && c->IsActiveAndEnabled()) return c;
  return nullptr;
}

Vector2 Camera::WorldToCanvas(Vector3 p) const {
  const Vector3 eye = GetTransform().Position();
  // With orthographicSize 270 the scale is 2, so a point 10 units right of the eye lands at 20;
  // sizes of 0 or less use scale 1.
  const float k = orthographicSize > 0 ? 540.0f / orthographicSize : 1.0f;
  return {(p.x - eye.x) * k, (p.y - eye.y) * k};
}

Matrix4 Camera::WorldToCanvasMatrix() const {
  const Vector3 eye = GetTransform().Position();
  const float k = orthographicSize > 0 ? 540.0f / orthographicSize : 1.0f;
  return Matrix4::TRS({-eye.x * k, -eye.y * k, 0}, {}, {k, k, 1});
}

Vector3 Camera::CanvasToWorld(Vector2 c) const {
  const Vector3 eye = GetTransform().Position();
  const float k = orthographicSize > 0 ? orthographicSize / 540.0f : 1.0f;
  // A canvas point carries no depth, so z comes back as 0.
  return {eye.x + c.x * k, eye.y + c.y * k, 0};
}

}  // namespace engine

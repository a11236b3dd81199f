/*
 * Works out a UI rectangle from its anchors, pivot and sizeDelta on every call, with nothing
 * cached. Sizes are resolved upwards: a stretched rectangle asks its parent for its size, which
 * may ask its own parent in turn. Only the local position is stored, so an anchored position is
 * converted through AnchorReference both ways and shifts when the anchors, pivot or parent change.
 */
#include "engine/object/RectTransform.h"

#include "engine/object/SceneObject.h"

namespace engine {

RectTransform::RectTransform(const Transform& from) {
  SetLocalPosition(from.LocalPosition());
  SetLocalEulerAngles(from.LocalEulerAngles());
  SetLocalScale(from.LocalScale());
}

Vector2 RectTransform::ParentSize() const {
  const SceneObject* parent = Owner().Parent();
  const RectTransform* rt = parent ? parent->GetRectTransform() : nullptr;
  return rt ? rt->Size() : Vector2{};
}

Vector2 RectTransform::Size() const {
  // Equal anchors leave no stretch, so the parent is not consulted.
  if (anchorMin == anchorMax) return sizeDelta;
  const Vector2 parent = ParentSize();
  // With x anchors 0 and 1, a parent 800 wide and a sizeDelta of -20, the width is 780.
  return {(anchorMax.x - anchorMin.x) * parent.x + sizeDelta.x,
          (anchorMax.y - anchorMin.y) * parent.y + sizeDelta.y};
}

void RectTransform::SetSize(Vector2 size) {
  if (anchorMin == anchorMax) {
    sizeDelta = size;
    return;
  }
  const Vector2 parent = ParentSize();
  sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * parent.x,
               size.y - (anchorMax.y - anchorMin.y) * parent.y};
}

Rect RectTransform::LocalRect() const {
  const Vector2 s = Size();
  // The pivot is the origin: a width of 100 with pivot 0.5 puts the left edge at -50.
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
  const SceneObject* parent = Owner().Parent();
  const RectTransform* rt = parent ? parent->GetRectTransform() : nullptr;
  if (!rt) return {};
  const Rect p = rt->LocalRect();
  const float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  const float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  // For a parent 200 wide with its left edge at -100, x anchors of 0 and 1 and a pivot of 0.25
  // give -100 + 0.25 * 200 = -50.
  return {p.x + ax * p.width, p.y + ay * p.height};
}

Vector2 RectTransform::AnchoredPosition() const {
  const Vector3 p = LocalPosition();
  return Vector2{p.x, p.y} - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 anchored) {
  const Vector2 ref = AnchorReference();
  const Vector3 p = LocalPosition();
  SetLocalPosition({ref.x + anchored.x, ref.y + anchored.y, p.z});
}

Matrix4 RectTransform::ToSpaceOf(const Transform& root) const {
  // Applied right to left: first out to world space, then into the space of `root`.
  return root.WorldToLocal() * LocalToWorld();
}

void RectTransform::CornersIn(const Transform& root, Vector2 out[4]) const {
  const Rect r = LocalRect();
  const Matrix4 m = ToSpaceOf(root);
  const Vector3 local[4] = {
      {r.x, r.y, 0}, {r.x, r.Top(), 0}, {r.Right(), r.Top(), 0}, {r.Right(), r.y, 0}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = m.TransformPoint(local[i]);
    out[i] = {p.x, p.y};
  }
}

}  // namespace engine

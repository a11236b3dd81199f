/*
 * Scrolls a content rectangle within a viewport by dragging, inertia or a normalized position.
 * Bounds are measured in the viewport's space, and every shift passes through MoveContent, which
 * converts it to the space of the content's parent. During a drag OnDrag moves the content while
 * Update estimates its speed; after the drag Update spends that speed. ClampContent follows both
 * kinds of movement and stops the speed on an axis that has run past its edge.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "engine/ui/UiSpace.h"

namespace engine {

namespace {
constexpr float kStopSpeed = 1;  // viewport units per second
constexpr float kDefaultStep = 1.0f / 60;

Vector2 TopLeft(const Rect& r) { return {r.x, r.Top()}; }
}  // namespace

std::vector<const SceneObject*> ScrollRect::ClippingViewports(const SceneObject& root) {
  std::vector<const SceneObject*> out;
  const World* world = root.GetWorld();
  // Without a world only the subtree can be searched; with one, the test below narrows the result
  // to the root and its descendants.
  const std::vector<ScrollRect*> all =
      world ? world->FindAll<ScrollRect>(false) : root.GetComponentsInChildren<ScrollRect>(false);
  for (const ScrollRect* s : all)
    if (s->IsActiveAndEnabled() && (&s->Owner() == &root || s->Owner().IsDescendantOf(root)))
      if (const RectTransform* v = s->Viewport()) out.push_back(&v->Owner());
  return out;
}

RectTransform* ScrollRect::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return Owner().GetRectTransform();
}

// The box is upright in the viewport's space, so rotated content yields a box larger than itself.
// With no content or viewport it is empty.
Rect ScrollRect::ContentBounds() const {
  const RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v) return {};
  Vector2 corners[4];
  c->CornersIn(*v, corners);
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vector2& p : corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content.Get();
  const RectTransform* v = Viewport();
  if (!c || !v || (delta.x == 0 && delta.y == 0)) return;
  // The viewport's vector in the space the content's position is kept in.
  Matrix4 toParent = v->LocalToWorld();
  if (const Transform* parent = c->Parent()) toParent = parent->WorldToLocal() * toParent;
  // Subtracting the transformed origin cancels the translation and leaves a pure vector: if the
  // parent is scaled by 2 relative to the viewport, a delta of 10 becomes 5.
  const Vector3 a = toParent.TransformPoint({0, 0, 0});
  const Vector3 b = toParent.TransformPoint({delta.x, delta.y, 0});
  c->SetLocalPosition(c->LocalPosition() + (b - a));
}

// The shift that would bring the content back into range, zero on an axis that is fine or not
// scrolled. With a view from 0 to 100 and content from -150 to 50, offset.y is 50.
Vector2 ScrollRect::ClampOffset() const {
  const RectTransform* v = Viewport();
  if (!content.Get() || !v) return {};
  const Rect view = v->LocalRect();
  const Rect bounds = ContentBounds();
  Vector2 offset;
  if (vertical) {
    // Content shorter than the viewport sits at its top.
    if (bounds.height <= view.height || bounds.Top() < view.Top())
      offset.y = view.Top() - bounds.Top();
    else if (bounds.y > view.y)
      offset.y = view.y - bounds.y;
  }
  if (horizontal) {
    if (bounds.width <= view.width || bounds.x > view.x)
      offset.x = view.x - bounds.x;
    else if (bounds.Right() < view.Right())
      offset.x = view.Right() - bounds.Right();
  }
  return offset;
}

// Only the axis that was corrected loses its speed, so a diagonal fling keeps sliding along the
// edge.
void ScrollRect::ClampContent() {
  if (movementType != ScrollMovement::Clamped) return;
  const Vector2 offset = ClampOffset();
  if (offset.x != 0) velocity_.x = 0;
  if (offset.y != 0) velocity_.y = 0;
  MoveContent(offset);
}

// 1 is the top and 0 the bottom: content 300 high in a view of 100 has 200 of room, and with its
// top 50 above the view's the result is 0.75. Content that fits reports 1.
float ScrollRect::VerticalNormalizedPosition() const {
  const RectTransform* v = Viewport();
  if (!content.Get() || !v) return 1;
  const Rect view = v->LocalRect(), bounds = ContentBounds();
  const float room = bounds.height - view.height;
  if (room <= 0) return 1;
  return std::clamp(1 - (bounds.Top() - view.Top()) / room, 0.0f, 1.0f);
}

// The inverse of the getter. Room is held at zero or more, so content that fits goes to the top,
// and the speed is cleared so that inertia does not carry the content away from the requested
// place.
void ScrollRect::SetVerticalNormalizedPosition(float position) {
  const RectTransform* v = Viewport();
  if (!content.Get() || !v || !std::isfinite(position)) return;
  const Rect view = v->LocalRect(), bounds = ContentBounds();
  const float room = std::max(0.0f, bounds.height - view.height);
  const float wantTop = view.Top() + (1 - std::clamp(position, 0.0f, 1.0f)) * room;
  MoveContent({0, wantTop - bounds.Top()});
  velocity_ = {};
}

float ScrollRect::DeltaTime() const {
  const World* world = GetWorld();
  const Clock* clock = world ? world->Services().Find<Clock>() : nullptr;
  return clock ? clock->DeltaTime() : kDefaultStep;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  velocity_ = {};
  // Without this fresh start the first Update of the drag would take all movement since the
  // previous drag for speed.
  lastCorner_ = TopLeft(ContentBounds());
}

void ScrollRect::OnDrag(const PointerEventData& data) {
  const RectTransform* v = Viewport();
  if (!dragging_ || !v) return;
  // The pointer's canvas movement as a vector of the viewport's space.
  const Matrix4 fromCanvas = UiSpace::ToCanvas(*v).AffineInverse();
  const Vector3 a = fromCanvas.TransformPoint({0, 0, 0});
  const Vector3 b = fromCanvas.TransformPoint({data.canvasDelta.x, data.canvasDelta.y, 0});
  Vector2 delta{b.x - a.x, b.y - a.y};
  // Locked axes are dropped after the conversion, because a rotated viewport can turn movement
  // along one canvas axis into movement along both of its own.
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  MoveContent(delta);
  ClampContent();
}

void ScrollRect::OnEndDrag(const PointerEventData&) { dragging_ = false; }

void ScrollRect::Update() {
  if (!content.Get()) return;
  const float dt = DeltaTime();
  // Rejects a paused clock and NaN alike; the drag branch divides by dt.
  if (!(dt > 0)) return;
  if (dragging_) {
    // The release speed follows the last frames of the drag, smoothed.
    const Vector2 corner = TopLeft(ContentBounds());
    // Measured on the content and not the pointer, so pulling against a clamped edge builds up no
    // speed.
    const Vector2 now = (corner - lastCorner_) * (1 / dt);
    // At 60 frames per second each frame closes a sixth of the gap; from a tenth of a second
    // upwards the new speed is taken whole.
    const float k = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (now - velocity_) * k;
    lastCorner_ = corner;
    return;
  }
  if (inertia && (velocity_.x != 0 || velocity_.y != 0)) {
    MoveContent(velocity_ * dt);
    // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves a
    // half after half a second.
    velocity_ = velocity_ * std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    if (std::hypot(velocity_.x, velocity_.y) < kStopSpeed) velocity_ = {};
  } else {
    velocity_ = {};
  }
  // Runs at rest too, so content that shrinks or a viewport that grows is brought back into range
  // without a drag.
  ClampContent();
}

}  // namespace engine

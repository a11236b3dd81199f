#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerHitTester.h"

namespace engine {

namespace {

// The hit object or its nearest ancestor with a live component taking `H`.
template <class H>
H* FindHandler(SceneObject* from, SceneObject** where = nullptr) {
  for (SceneObject* o = from; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) {
        if (where) *where = o;
        return h;
      }
  return nullptr;
}

// A live component taking `H` on `object` itself.
template <class H>
H* FindOn(SceneObject* object) {
  if (!object) return nullptr;
  for (const auto& c : object->Components())
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return h;
  return nullptr;
}

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

SceneObject* EventSystem::HitTest(Vector2 screen, const Letterbox& letterbox) const {
  return PointerHitTester::Topmost(world_, screen, letterbox);
}

PointerEventData EventSystem::Data(Vector2 screen, Vector2 delta, SceneObject* hit,
                                   const Letterbox& letterbox) const {
  PointerEventData d;
  d.position = screen;
  d.pressPosition = pressPosition_;
  d.delta = delta;
  d.canvasPosition = letterbox.ScreenToCanvas(screen);
  const float scale = letterbox.Scale() > 0 ? letterbox.Scale() : 1;
  d.canvasDelta = {delta.x / scale, -delta.y / scale};
  const Camera* camera = Camera::Main(world_);
  d.worldPosition = camera ? camera->CanvasToWorld(d.canvasPosition)
                           : Vector3{d.canvasPosition.x, d.canvasPosition.y, 0};
  d.pressedObject = pressed_;
  d.dragObject = dragObject_;
  d.hitObject = hit;
  d.dragging = dragging_;
  return d;
}

void EventSystem::Tick(const Input& input, const Letterbox& letterbox) {
  for (const Input::PointerEvent& e : input.PointerEvents()) {
    // Tested before each event: the handler of the last one may have blocked input.
    if (blocked_) break;
    switch (e.kind) {
      case Input::PointerEvent::Kind::Down: Down(e.position, letterbox); break;
      case Input::PointerEvent::Kind::Move: Move(e.position, letterbox); break;
      case Input::PointerEvent::Kind::Up: Up(e.position, letterbox); break;
    }
  }
  if (blocked_ && down_) Abandon(letterbox);
}

void EventSystem::Down(Vector2 screen, const Letterbox& letterbox) {
  if (down_) Abandon(letterbox);
  SceneObject* hit = HitTest(screen, letterbox);
  down_ = true;
  dragging_ = false;
  pressPosition_ = lastPosition_ = screen;
  pressed_ = hit;
  dragObject_.Reset();
  if (auto* h = FindHandler<PointerDownHandler>(hit))
    h->OnPointerDown(Data(screen, {}, hit, letterbox));
}

void EventSystem::Move(Vector2 screen, const Letterbox& letterbox) {
  if (!down_) return;
  const Vector2 delta = screen - lastPosition_;
  if (delta.x == 0 && delta.y == 0) return;
  if (!dragging_ && Distance(screen, pressPosition_) > kDragThreshold) {
    SceneObject* target = nullptr;
    if (!FindHandler<DragHandler>(pressed_.Get(), &target))
      FindHandler<BeginDragHandler>(pressed_.Get(), &target);
    if (target) {
      dragging_ = true;
      dragObject_ = target;
      SceneObject* hit = HitTest(screen, letterbox);
      // The movement up to the threshold counts as part of the drag.
      if (auto* h = FindOn<BeginDragHandler>(target))
        h->OnBeginDrag(Data(screen, screen - pressPosition_, hit, letterbox));
    }
  }
  lastPosition_ = screen;
  if (!dragging_) return;
  SceneObject* target = dragObject_.Get();
  if (!target) return;
  if (auto* h = FindOn<DragHandler>(target))
    h->OnDrag(Data(screen, delta, HitTest(screen, letterbox), letterbox));
}

void EventSystem::Up(Vector2 screen, const Letterbox& letterbox) {
  if (!down_) return;
  if (screen != lastPosition_) Move(screen, letterbox);
  SceneObject* hit = HitTest(screen, letterbox);
  const PointerEventData data = Data(screen, {}, hit, letterbox);
  SceneObject* pressed = pressed_.Get();
  if (auto* h = FindHandler<PointerUpHandler>(pressed)) h->OnPointerUp(data);
  if (!dragging_) {
    PointerClickHandler* pressedClick = FindHandler<PointerClickHandler>(pressed_.Get());
    if (pressedClick && FindHandler<PointerClickHandler>(hit) == pressedClick)
      pressedClick->OnPointerClick(data);
  } else {
    if (auto* h = FindHandler<DropHandler>(hit)) h->OnDrop(data);
    if (auto* h = FindOn<EndDragHandler>(dragObject_.Get())) h->OnEndDrag(data);
  }
  down_ = dragging_ = false;
  pressed_.Reset();
  dragObject_.Reset();
}

void EventSystem::Abandon(const Letterbox& letterbox) {
  if (dragging_)
    if (auto* h = FindOn<EndDragHandler>(dragObject_.Get()))
      h->OnEndDrag(Data(lastPosition_, {}, nullptr, letterbox));
  down_ = dragging_ = false;
  pressed_.Reset();
  dragObject_.Reset();
}

}  // namespace engine

/*
 * Turns the queued pointer events of a frame into handler calls on scene objects. Tick passes each
 * event to Down, Move or Up, which hit-test the point, take a snapshot of the press with Data and
 * hand it to handlers through Deliver. Down starts a press, Move may turn it into a drag, and Up
 * or Abandon ends it through Reset. What must last between events is kept as handles, since
 * handlers may destroy objects at any step.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <exception>
#include <string>

#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/detail/PointerHitTester.h"

namespace engine {

namespace {

// The hit object or its nearest ancestor with a live component taking `H`.
template <class H>
H* FindHandler(SceneObject* from) {
  // A disabled handler is passed over, so the event climbs to the next ancestor that has a live
  // one; on one object the component order decides.
  for (SceneObject* o = from; o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return h;
  return nullptr;
}

bool TakesDragEvents(Component& c) {
  return dynamic_cast<BeginDragHandler*>(&c) || dynamic_cast<DragHandler*>(&c) ||
         dynamic_cast<EndDragHandler*>(&c);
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
  // A scale of zero or less becomes 1, which keeps the divisions below defined.
  const float scale = letterbox.Scale() > 0 ? letterbox.Scale() : 1;
  // Screen y grows downwards and canvas y upwards, hence the sign: at scale 0.5 a delta of (10, 4)
  // becomes (20, -8).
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

template <class H, class F>
void EventSystem::Deliver(H* handler, const char* what, const F& call) {
  // Lets callers pass the result of FindHandler straight on, found or not.
  if (!handler) return;
  // A faulty script must not take the pointer, or the frame, down with it.
  auto report = [&](const std::string& why) {
    const auto* c = dynamic_cast<const Component*>(handler);
    std::string where = c ? " of " + c->Type().Name() + " on " + c->Owner().Path() : "";
    world_.GetLog().Error(std::string("Exception in ") + what + where + why);
  };
  try {
    call(*handler);
  } catch (const std::exception& e) {
    report(std::string(": ") + e.what());
  } catch (...) {
    report("");
  }
}

// Climbs from the pressed object, collecting observers, and stops after the first object with a
// receiver that is no observer. That object's components are still all visited, so several of them
// can share the drag.
void EventSystem::FindDragReceivers() {
  dragReceivers_.clear();
  dragTaken_ = false;
  dragObject_.Reset();
  for (SceneObject* o = pressed_.Get(); o && !dragTaken_; o = o->Parent())
    for (const auto& c : o->Components()) {
      if (!c->IsActiveAndEnabled() || !TakesDragEvents(*c)) continue;
      dragReceivers_.emplace_back(c.get());
      if (!dynamic_cast<DragObserver*>(c.get())) {
        // Overrides an observer's object found lower down: the taker is the drag object whenever
        // there is one.
        dragTaken_ = true;
        dragObject_ = o;
      } else if (!dragObject_) {
        dragObject_ = o;
      }
    }
}

template <class H, class F>
void EventSystem::ToDragReceivers(const char* what, const F& call) {
  const std::vector<Handle<Component>> receivers = dragReceivers_;  // a handler may end the drag
  for (const Handle<Component>& r : receivers) {
    Component* c = r.Get();
    // Checked just before each call, because an earlier receiver may have destroyed or disabled
    // this one.
    if (!c || !c->IsActiveAndEnabled()) continue;
    Deliver(dynamic_cast<H*>(c), what, call);
  }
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
  // Also catches a block set between frames, when no event arrives to end the press.
  if (blocked_ && down_) Abandon(letterbox);
}

void EventSystem::Down(Vector2 screen, const Letterbox& letterbox) {
  // A second press without a release first ends the old one, so its drag receivers still get their
  // OnEndDrag.
  if (down_) Abandon(letterbox);
  SceneObject* hit = HitTest(screen, letterbox);
  Reset();
  down_ = true;
  pressPosition_ = lastPosition_ = screen;
  pressed_ = hit;
  const PointerEventData data = Data(screen, {}, hit, letterbox);
  Deliver(FindHandler<PointerDownHandler>(hit), "OnPointerDown",
          [&](PointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(Vector2 screen, const Letterbox& letterbox) {
  if (!down_) return;
  const Vector2 delta = screen - lastPosition_;
  if (delta.x == 0 && delta.y == 0) return;
  // Strictly greater: a move of (6, 8) is exactly 10 pixels and starts nothing, (7, 8) does. With
  // no receivers dragging_ stays false and the next move searches again.
  if (!dragging_ && Distance(screen, pressPosition_) > kDragThreshold) {
    FindDragReceivers();
    if (!dragReceivers_.empty()) {
      dragging_ = true;
      // The movement up to the threshold counts as part of the drag.
      const PointerEventData begin =
          Data(screen, screen - pressPosition_, HitTest(screen, letterbox), letterbox);
      ToDragReceivers<BeginDragHandler>("OnBeginDrag",
                                        [&](BeginDragHandler& h) { h.OnBeginDrag(begin); });
    }
  }
  lastPosition_ = screen;
  if (!dragging_) return;
  // Carries only the step since the last event, even right after OnBeginDrag, whose delta already
  // covers the whole way from the press.
  const PointerEventData drag = Data(screen, delta, HitTest(screen, letterbox), letterbox);
  ToDragReceivers<DragHandler>("OnDrag", [&](DragHandler& h) { h.OnDrag(drag); });
}

void EventSystem::Up(Vector2 screen, const Letterbox& letterbox) {
  if (!down_) return;
  // A release at a new position counts as a move first, so receivers see the final position and a
  // quick flick can still become a drag.
  if (screen != lastPosition_) Move(screen, letterbox);
  SceneObject* hit = HitTest(screen, letterbox);
  const PointerEventData data = Data(screen, {}, hit, letterbox);
  Deliver(FindHandler<PointerUpHandler>(pressed_.Get()), "OnPointerUp",
          [&](PointerUpHandler& h) { h.OnPointerUp(data); });
  // Tests dragTaken_, not dragging_: a drag heard by observers alone still allows a click.
  if (!dragTaken_) {
    PointerClickHandler* pressedClick = FindHandler<PointerClickHandler>(pressed_.Get());
    // Compares handlers, not hit objects, so pressing one child of a button and releasing over
    // another still clicks it.
    if (pressedClick && FindHandler<PointerClickHandler>(hit) == pressedClick)
      Deliver(pressedClick, "OnPointerClick",
              [&](PointerClickHandler& h) { h.OnPointerClick(data); });
  } else {
    Deliver(FindHandler<DropHandler>(hit), "OnDrop", [&](DropHandler& h) { h.OnDrop(data); });
  }
  if (dragging_)
    ToDragReceivers<EndDragHandler>("OnEndDrag", [&](EndDragHandler& h) { h.OnEndDrag(data); });
  Reset();
}

// Receivers get OnEndDrag with no hit object and a zero delta; no pointer up, click or drop is
// sent.
void EventSystem::Abandon(const Letterbox& letterbox) {
  if (dragging_) {
    const PointerEventData data = Data(lastPosition_, {}, nullptr, letterbox);
    ToDragReceivers<EndDragHandler>("OnEndDrag", [&](EndDragHandler& h) { h.OnEndDrag(data); });
  }
  Reset();
}

// Leaves blocked_ alone, as it outlives a press; the positions are overwritten by the next Down.
void EventSystem::Reset() {
  down_ = dragging_ = dragTaken_ = false;
  pressed_.Reset();
  dragObject_.Reset();
  dragReceivers_.clear();
}

}  // namespace engine

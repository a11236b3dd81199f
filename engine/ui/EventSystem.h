// EventSystem: turns the pointer into UI and world events. The application
// owns one and ticks it once a frame in the input phase, after UiLayout.
// A press goes to what was hit; the release to what was pressed, wherever
// it is; a click when released over the pressed object unless a drag was
// taken; a drag once the pointer moved kDragThreshold pixels, to the drag
// observers from the pressed object up and the nearest object that takes
// drags (PointerHandlers.h); on release after a taken drag, the drop (to
// what lies under the pointer) and then the end drag. A handler that throws
// is logged, and the events and the frame go on.
#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Letterbox.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Input;
class World;

class EventSystem {
 public:
  static constexpr float kDragThreshold = 10;  // screen pixels

  explicit EventSystem(World& world) : world_(world) {}

  // Delivers the events of this frame's pointer input, in the order they came.
  void Tick(const Input& input, const Letterbox& letterbox);

  // The topmost object under a screen point; none when there is nothing.
  SceneObject* HitTest(Vector2 screen, const Letterbox& letterbox) const;

  // While blocked (a screen transition covers the screen) pointer input
  // reaches nothing, from the next event on, also within this frame's input;
  // a press in progress ends without a click.
  void SetBlocked(bool blocked) { blocked_ = blocked; }
  bool IsBlocked() const { return blocked_; }

  bool IsPointerDown() const { return down_; }
  // A drag began (heard by observers only, or taken).
  bool IsDragging() const { return dragging_; }
  SceneObject* PressedObject() const { return pressed_.Get(); }
  // The object that took the drag, or the nearest observer's when none did.
  SceneObject* DragObject() const { return dragObject_.Get(); }

 private:
  void Down(Vector2 screen, const Letterbox& letterbox);
  void Move(Vector2 screen, const Letterbox& letterbox);
  void Up(Vector2 screen, const Letterbox& letterbox);
  // Ends a press whose release never came, without a click.
  void Abandon(const Letterbox& letterbox);
  PointerEventData Data(Vector2 screen, Vector2 delta, SceneObject* hit,
                        const Letterbox& letterbox) const;
  // The components that hear the drag of the pressed object.
  void FindDragReceivers();
  template <class H, class F>
  void ToDragReceivers(const char* what, const F& call);
  // Calls `call(*handler)`; an exception is logged, not passed on.
  template <class H, class F>
  void Deliver(H* handler, const char* what, const F& call);
  void Reset();

  World& world_;
  bool blocked_ = false;
  bool down_ = false;
  bool dragging_ = false;
  bool dragTaken_ = false;  // a receiver other than an observer has it
  std::vector<Handle<Component>> dragReceivers_;
  Vector2 pressPosition_;
  Vector2 lastPosition_;
  Handle<SceneObject> pressed_;
  Handle<SceneObject> dragObject_;
};

}  // namespace engine

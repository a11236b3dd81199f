// EventSystem: turns the pointer into UI and world events. The application
// owns one and ticks it once a frame in the input phase, after UiLayout.
// A press goes to what was hit; the release to what was pressed, wherever
// it is; a click when released over the pressed object with no drag begun;
// a drag once the pointer moved kDragThreshold pixels; on release while
// dragging, the drop (to what lies under the pointer) and then the end drag.
#pragma once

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
  bool IsDragging() const { return dragging_; }
  SceneObject* PressedObject() const { return pressed_.Get(); }
  SceneObject* DragObject() const { return dragObject_.Get(); }

 private:
  void Down(Vector2 screen, const Letterbox& letterbox);
  void Move(Vector2 screen, const Letterbox& letterbox);
  void Up(Vector2 screen, const Letterbox& letterbox);
  // Ends a press whose release never came, without a click.
  void Abandon(const Letterbox& letterbox);
  PointerEventData Data(Vector2 screen, Vector2 delta, SceneObject* hit,
                        const Letterbox& letterbox) const;

  World& world_;
  bool blocked_ = false;
  bool down_ = false;
  bool dragging_ = false;
  Vector2 pressPosition_;
  Vector2 lastPosition_;
  Handle<SceneObject> pressed_;
  Handle<SceneObject> dragObject_;
};

}  // namespace engine

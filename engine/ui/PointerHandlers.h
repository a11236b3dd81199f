// The pointer events a component can take: implement the interface (by
// multiple inheritance next to Component) and the event system delivers the
// event to the hit object or its nearest ancestor with such a component.
// A drag goes to the nearest object, from the pressed one up, with a
// component taking any of the three drag events; so a tap-only card inside
// a scroll view lets the scroll view have it. A handler throwing an
// exception is logged and the frame goes on.
#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"

namespace engine {

struct PointerEventData {
  Vector2 position;        // screen pixels, origin top left
  Vector2 pressPosition;   // where the pointer went down, screen pixels
  Vector2 delta;           // movement since the last event, screen pixels
  Vector2 canvasPosition;  // canvas units, origin at the centre, y up
  Vector2 canvasDelta;     // movement in canvas units
  Vector3 worldPosition;   // through the main camera; the canvas point when there is none
  Handle<SceneObject> pressedObject;  // the hit when the pointer went down
  Handle<SceneObject> dragObject;     // the object receiving the drag, once one began
  Handle<SceneObject> hitObject;      // what lies under the pointer now
  bool dragging = false;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& data) = 0;
};

// Goes to the pressed object wherever the pointer is released.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// Released over the object that was pressed, and no drag began.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& data) = 0;
};

class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& data) = 0;
};

// Follows the drop, on the object that was dragged.
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// A component that implements drag events and this one hears the drags that
// begin on its object (or below it) without taking them: they still go on
// to the nearest ancestor that takes drags, and a release over the pressed
// object still clicks when only such components heard the drag.
class DragObserver {
 public:
  virtual ~DragObserver() = default;
};

// Goes to the object under the pointer when a drag ends there.
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(const PointerEventData& data) = 0;
};

}  // namespace engine

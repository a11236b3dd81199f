// TouchDispatcher: turns a press, a drag or a release on its object into a
// notification whose name is set on the object, with the object as sender,
// so tappable template parts carry no game logic. The object needs a hit area
// (a BoxHitArea or a UI graphic that takes the pointer).
#pragma once

#include <cstdint>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/ui/PointerHandlers.h"

// It only observes drags, so a scroll view around a tappable object still
// scrolls while the object reports the drag.
class TouchDispatcher : public engine::Behaviour,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler,
                        public engine::DragHandler,
                        public engine::DragObserver {
  ENGINE_COMPONENT(TouchDispatcher)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("trackTapDown", &TouchDispatcher::trackTapDown)
        .Field("trackTapDrag", &TouchDispatcher::trackTapDrag)
        .Field("trackTapUp", &TouchDispatcher::trackTapUp)
        .Field("touchDownEventToDispatch", &TouchDispatcher::touchDownEventToDispatch)
        .Field("touchUpEventToDispatch", &TouchDispatcher::touchUpEventToDispatch)
        .Field("touchDragEventToDispatch", &TouchDispatcher::touchDragEventToDispatch)
        .Field("dataParam", &TouchDispatcher::dataParam)
        .Field("affectedByPause", &TouchDispatcher::affectedByPause);
  }

  bool trackTapDown = false;
  bool trackTapDrag = false;
  bool trackTapUp = true;
  std::string touchDownEventToDispatch;
  std::string touchUpEventToDispatch;
  std::string touchDragEventToDispatch;
  // Sent with the release under the data key "name" when not empty.
  std::string dataParam;
  // A release posts nothing while the game is paused.
  bool affectedByPause = true;

  void OnPointerDown(const engine::PointerEventData& data) override;
  // The event system sends the release to the pressed object wherever it happens.
  void OnPointerUp(const engine::PointerEventData& data) override;
  // Every move of a drag that began on the object; posted once a frame.
  void OnDrag(const engine::PointerEventData& data) override;

 private:
  std::int64_t lastDragFrame_ = -1;
};

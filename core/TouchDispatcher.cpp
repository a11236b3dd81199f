/*
 * Handles each pointer event on its own: a switch decides whether it is posted, and only the frame
 * number of the last drag carries over between calls.
 */
#include "core/TouchDispatcher.h"

#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/time/Clock.h"
#include "runtime/GameRuntime.h"

void TouchDispatcher::OnPointerDown(const engine::PointerEventData&) {
  if (!trackTapDown) return;
  Notifications().Post(Owner(), touchDownEventToDispatch);
}

void TouchDispatcher::OnPointerUp(const engine::PointerEventData&) {
  if (!trackTapUp) return;
  // Only releases heed the pause; presses and drags are posted during it too.
  if (affectedByPause && GameRuntime::Answers().GamePaused()) return;
  if (dataParam.empty()) {
    Notifications().Post(Owner(), touchUpEventToDispatch);
    return;
  }
  Notifications().Post(Owner(), touchUpEventToDispatch,
                       engine::NotificationData{{"name", dataParam}});
}

void TouchDispatcher::OnDrag(const engine::PointerEventData&) {
  if (!trackTapDrag) return;
  // A window may report several moves in one frame; observers hear one a frame.
  const engine::World* world = GetWorld();
  // Without a world or a clock the frame is unknown, and every move is posted.
  if (const auto* clock = world ? world->Services().Find<engine::Clock>() : nullptr) {
    if (clock->FrameCount() == lastDragFrame_) return;
    lastDragFrame_ = clock->FrameCount();
  }
  Notifications().Post(Owner(), touchDragEventToDispatch);
}

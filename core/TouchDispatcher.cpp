#include "core/TouchDispatcher.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"
#include "engine/ui/EventSystem.h"
#include "runtime/GameRuntime.h"

void TouchDispatcher::OnPointerDown(const engine::PointerEventData& data) {
  held_ = true;
  dragging_ = false;
  pressPosition_ = data.position;
  if (!trackTapDown) return;
  Notifications().Post(Owner(), touchDownEventToDispatch);
}

void TouchDispatcher::OnPointerUp(const engine::PointerEventData&) {
  held_ = dragging_ = false;
  if (!trackTapUp) return;
  if (affectedByPause && GameRuntime::Answers().GamePaused()) return;
  if (dataParam.empty()) {
    Notifications().Post(Owner(), touchUpEventToDispatch);
    return;
  }
  Notifications().Post(Owner(), touchUpEventToDispatch,
                       engine::NotificationData{{"name", dataParam}});
}

void TouchDispatcher::Update() {
  if (!held_) return;
  const engine::World* world = GetWorld();
  const engine::Input* input = world ? world->Services().Find<engine::Input>() : nullptr;
  if (!input || !input->PointerHeld()) {
    held_ = dragging_ = false;  // the release went elsewhere (another press took over)
    return;
  }
  if (!trackTapDrag || !input->PointerMovedThisFrame()) return;
  const engine::Vector2 at = input->PointerPosition();
  if (!dragging_ && std::hypot(at.x - pressPosition_.x, at.y - pressPosition_.y) <=
                        engine::EventSystem::kDragThreshold)
    return;
  dragging_ = true;
  Notifications().Post(Owner(), touchDragEventToDispatch);
}

void TouchDispatcher::OnDisable() { held_ = dragging_ = false; }

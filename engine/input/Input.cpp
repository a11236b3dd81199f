/*
 * Turns fed pointer and key events into two kinds of state: what is held, which lasts until its
 * release, and what happened this frame, which EndFrame wipes.
 */
#include "engine/input/Input.h"

namespace engine {

void Input::EndFrame() {
  pressed_ = released_ = moved_ = false;
  events_.clear();
  pressedKeys_.clear();
  releasedKeys_.clear();
}

void Input::PointerDown(Vector2 screen) {
  if (held_) return;  // a second finger while one is down is ignored
  position_ = screen;
  held_ = true;
  pressed_ = true;
  events_.push_back({PointerEvent::Kind::Down, screen});
}

void Input::PointerMove(Vector2 screen) {
  if (screen == position_) return;
  position_ = screen;
  moved_ = true;
  events_.push_back({PointerEvent::Kind::Move, screen});
}

void Input::PointerUp(Vector2 screen) {
  if (!held_) return;
  position_ = screen;
  held_ = false;
  released_ = true;
  events_.push_back({PointerEvent::Kind::Up, screen});
}

void Input::KeyDown(Key key) {
  // The insert reports false for a key already held, so a repeated down event is not a new press.
  if (heldKeys_.insert(key).second) pressedKeys_.insert(key);
}

void Input::KeyUp(Key key) {
  if (heldKeys_.erase(key) > 0) releasedKeys_.insert(key);
}

}  // namespace engine

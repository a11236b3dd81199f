// Input: the state of the one pointer (the mouse, or the first finger) and
// of the keys the game reads, as of this frame. Platform backends feed it
// events; the UI event system and scripts read it. Positions are screen
// pixels, origin top left. What is fed between two frames (by a backend or
// a test) is what the next frame sees; EndFrame then clears it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "engine/base/Vector3.h"

namespace engine {

enum class Key { Escape, F11, Space, Enter, Other };

class Input {
 public:
  // Clears what happened this frame; the frame loop calls it when the frame is done.
  void EndFrame();

  // Fed by backends (and by tests, which tap and drag through them).
  void PointerDown(Vector2 screen);
  void PointerMove(Vector2 screen);
  void PointerUp(Vector2 screen);
  void KeyDown(Key key);
  void KeyUp(Key key);

  Vector2 PointerPosition() const { return position_; }
  bool PointerHeld() const { return held_; }
  bool PointerPressedThisFrame() const { return pressed_; }
  bool PointerReleasedThisFrame() const { return released_; }
  bool PointerMovedThisFrame() const { return moved_; }
  // Anything from the player this frame: a pointer pressed, moved, released
  // or held down, a key pressed or released.
  bool TouchedThisFrame() const {
    return held_ || pressed_ || released_ || moved_ || !pressedKeys_.empty() ||
           !releasedKeys_.empty();
  }
  // Where the pointer went down and came up this frame, in order, so a quick
  // tap within one frame is not lost.
  struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    Vector2 position;
  };
  const std::vector<PointerEvent>& PointerEvents() const { return events_; }

  bool KeyHeld(Key key) const { return heldKeys_.count(key) > 0; }
  bool KeyPressedThisFrame(Key key) const { return pressedKeys_.count(key) > 0; }
  bool KeyReleasedThisFrame(Key key) const { return releasedKeys_.count(key) > 0; }

 private:
  Vector2 position_;
  bool held_ = false;
  bool pressed_ = false;
  bool released_ = false;
  bool moved_ = false;
  std::vector<PointerEvent> events_;
  std::set<Key> heldKeys_;
  std::set<Key> pressedKeys_;
  std::set<Key> releasedKeys_;
};

}  // namespace engine

// StateDump: what a running game shows and holds, as one JSON document —
// the active scene, its active objects (path, name, screen rectangle and
// whether a tap reaches them), the interaction flags, the game state's
// selection and the player record. Read-only: it never creates a manager.
#pragma once

#include <string>

class PlayDriver;

class StateDump {
 public:
  // Indented two spaces, keys in a fixed order.
  static std::string Json(const PlayDriver& driver);
};

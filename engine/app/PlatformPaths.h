// PlatformPaths: the folders the game reads and writes on this machine —
// the folder of the executable (the built-in resources and the streaming
// assets lie beside it) and the per-user folder for the player's progress.
#pragma once

#include <string>

namespace engine {

class PlatformPaths {
 public:
  // Ends with a path separator; "./" when the system cannot tell.
  static std::string ExecutableFolder();
  // The per-user data folder for this game, created if missing; empty when
  // the system offers none.
  static std::string UserDataFolder(const std::string& organisation, const std::string& game);
};

}  // namespace engine

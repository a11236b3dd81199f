// FallbackScreen: the plain screen the engine shows when the game's own boot
// scene cannot be loaded: a calm backdrop and the message, built in code, so
// it needs no file (the font library draws built-in letters when the font is
// missing too). It is a scene of its own, named kSceneName.
#pragma once

#include <string>

namespace engine {

class Scene;
class World;

class FallbackScreen {
 public:
  static constexpr const char* kSceneName = "Error";

  // Replaces the loaded scenes with the screen; `detail` goes under the
  // message in smaller letters (which file, and why).
  static Scene& Show(World& world, const std::string& message, const std::string& detail);
};

}  // namespace engine

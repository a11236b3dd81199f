// GameRuntime: the one running application the game's single-instance
// managers live in. The executable attaches its application at start; each
// test attaches its own, which also forgets every manager of the last one.
#pragma once

#include <functional>

namespace engine {
class Application;
class World;
}  // namespace engine

class GameRuntime {
 public:
  static void Attach(engine::Application* application);
  static engine::Application* Application();
  // The world of the attached application; none before Attach.
  static engine::World* World();
  // Called on every Attach; single-instance types register how they forget.
  static void OnAttach(std::function<void()> reset);
};

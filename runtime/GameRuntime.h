// GameRuntime: the bottom of the game — the one running application the
// game's single-instance managers live in, and the one process-wide state.
// The executable attaches its application at start; each test attaches its
// own, which forgets every manager and every piece of state of the last one.
#pragma once

#include <cstdint>

#include "runtime/RuntimeState.h"

namespace engine {
class Application;
class World;
}  // namespace engine

class GameRuntime {
 public:
  // Reset, then `application` is the one the managers live in.
  static void Attach(engine::Application* application);
  // Forgets all process-wide state: no application, the managers of every
  // Singleton type (made again on their next Instance), the answers, the
  // notices, the save-file names and the book override.
  static void Reset();

  static engine::Application* Application();
  // The world of the attached application; none before Attach.
  static engine::World* World();
  static RuntimeState& State();
  static GameAnswers& Answers() { return State().answers; }
  static GameNotices& Notices() { return State().notices; }
  static AnswerFeed& Answered() { return State().answerFeed; }
  // The pace the games run at now (see Pace.h); any part of the game may ask.
  static Pace CurrentPace() { return State().pace; }
  // Counts resets; a Singleton type forgets its instance when it changes.
  static std::uint64_t Generation();
};

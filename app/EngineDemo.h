// EngineDemo: what `wordworks` shows until the game's scenes exist — a ball
// moved by a tween and a routine counting half seconds, both logging.
#pragma once

#include "engine/app/Application.h"

class EngineDemo {
 public:
  // Builds the demo scene in `app`.
  static void Build(engine::Application& app);
};

// EngineDemo: what `wordworks` shows until the game's scenes exist — a
// canvas with pictures, a title, a button that beeps and counts taps, a bar
// and a timer that fill and empty, a cog turning in the world behind, and a
// ball moved by a tween while a routine logs what it sees.
#pragma once

#include <string>

#include "engine/app/Application.h"

class EngineDemo {
 public:
  // Builds the demo scene in `app`; fonts come from `resourcesFolder`/fonts.
  static void Build(engine::Application& app, const std::string& resourcesFolder);
};

// FirstScenePlaceholder: stands in for the intro until it exists. It saves
// the player record when its scene starts, as the intro does when it opens
// the map, so a boot ends with the save file written.
#pragma once

#include "engine/behaviour/Behaviour.h"

class FirstScenePlaceholder : public engine::Behaviour {
  ENGINE_COMPONENT(FirstScenePlaceholder)

 protected:
  void Start() override;
  void Update() override;
};

// DontDeleteOnLoad: keeps its object (and the whole tree it is part of)
// alive across scene loads, so the loading screen serves every scene change.
#pragma once

#include "engine/behaviour/Behaviour.h"

class DontDeleteOnLoad : public engine::Behaviour {
  ENGINE_COMPONENT(DontDeleteOnLoad)

 protected:
  void OnCreate() override;
};

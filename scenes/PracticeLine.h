// PracticeLine: the title line of one unit in the practice list — the
// unit's name, and a lock (with the plate greyed) while the unit is not
// reached yet.
#pragma once

#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PracticeLine : public engine::Behaviour {
  ENGINE_COMPONENT(PracticeLine)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("lockGo", &PracticeLine::lockGo)
        .Field("unitText", &PracticeLine::unitText)
        .Field("plateImage", &PracticeLine::plateImage);
  }

  engine::Handle<engine::SceneObject> lockGo;
  engine::Handle<engine::Text> unitText;
  // The line's plate, drawn grey while locked; optional.
  engine::Handle<engine::Image> plateImage;

  void InitialiseLine(const std::string& unitName, bool locked);
};

// SettingsPopup: the pause popup's switches on the level map, with two more
// buttons that open the book line's licence agreement and credits pages in
// the system's browser. The addresses are settings of the build.
#pragma once

#include "game/PausePopup.h"

class SettingsPopup : public PausePopup {
  ENGINE_COMPONENT(SettingsPopup)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    PausePopup::RegisterFields(r);
    r.Operation("ReadEula", &SettingsPopup::ReadEula)
        .Operation("ReadCredits", &SettingsPopup::ReadCredits);
  }

  void ReadEula();
  void ReadCredits();
};

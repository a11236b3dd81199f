// GrownUpNotice: the plain-words banner that tells the child's grown-up what the
// game cannot do (such as keep progress), on its own canvas above everything
// else, in a strip at the bottom edge that leaves every control of the game free.
// It shows what GameRuntime::Notices() holds, each reason once per run, until
// its large close button is tapped; the game under it keeps playing.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Text.h"

namespace engine {
class World;
}

class GrownUpNotice : public engine::Behaviour {
  ENGINE_COMPONENT(GrownUpNotice)

 public:
  static constexpr const char* kObjectName = "GrownUpNotice";
  static constexpr int kSortingOrder = 30000;  // above the game and the loading screen
  static constexpr float kCloseSize = 136;     // canvas units: an easy target for any finger
  // Canvas units from the centre: x 700 to 1904, y 932 to 1076 of the 1920x1080 canvas.
  static constexpr engine::Vector2 kPanelCentre = {342, -464};
  static constexpr engine::Vector2 kPanelSize = {1204, 144};
  static constexpr float kMargin = 4;
  static constexpr int kFontSize = 24;  // four lines of the longest notice fit

  // The one banner of the world, made (surviving scene loads) when missing.
  static GrownUpNotice& Ensure(engine::World& world);

  // Hides the banner; notices posted later show it again.
  void Close();
  bool IsShowing() const;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void Build();

  engine::Handle<engine::SceneObject> panel_;
  engine::Handle<engine::Text> message_;
  std::size_t shown_ = 0;  // notices already shown (closed or on screen)
  std::string onScreen_;   // their texts while the banner is up
};

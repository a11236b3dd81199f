// ProfilePicker: "Who is playing?" after the intro's enter button when more
// than one child plays on the installation — each child a big robot picture
// with the name under it. A tap makes that child the one playing (their own
// record and settings) and goes on. One per world, above the scenes.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "profiles/ProfileList.h"

class ProfilePicker : public engine::Behaviour {
  ENGINE_COMPONENT(ProfilePicker)

 public:
  static constexpr const char* kObjectName = "ProfilePicker";
  static constexpr int kSortingOrder = 27000;
  static constexpr float kPictureSize = 300;
  // A name under its robot: as wide as the gap to the next robot allows.
  static constexpr float kNameWidth = 400;
  static constexpr int kNameFontSize = 52;
  static constexpr int kSmallestNameSize = 20;

  // True when the children must be asked: more than one, and none given on the
  // command line.
  static bool IsNeeded();
  // Shows the children; `picked` runs once the child playing is switched.
  static void Show(engine::World& world, std::function<void()> picked);

  void Pick(std::size_t index);
  bool IsShown() const;

 protected:
  void OnCreate() override;

 private:
  void Build();
  void Fill();

  engine::Handle<engine::SceneObject> root_;
  std::array<engine::Handle<engine::SceneObject>, ProfileList::kMaxProfiles> choices_;
  ProfileList list_;
  std::function<void()> picked_;
};

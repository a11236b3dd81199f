// GrownUpsCorner: the grown-ups' side of the game, reached through the gate
// from the settings popup. The children of the installation as big tiles (add
// one: a name on the letter keypad, a robot colour), and for the one picked:
// rename, another robot, the volumes of the music and of the voice and effects,
// a daily time limit, start this book again, remove (the gate again and a
// confirm), and a place for the child's progress page. Also the way out of a
// kiosk: quit the game. One per world, above the scenes, surviving scene loads.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "profiles/ProfileList.h"
#include "progress/ChildSettings.h"

class LetterKeypad;

class GrownUpsCorner : public engine::Behaviour {
  ENGINE_COMPONENT(GrownUpsCorner)

 public:
  static constexpr const char* kObjectName = "GrownUpsCorner";
  static constexpr int kSortingOrder = 28000;  // below the gate, which may be asked from here
  static constexpr int kVolumeStep = 10;

  static GrownUpsCorner& Ensure(engine::World& world);
  // Opens the corner (the caller has passed the gate).
  static void Show(engine::World& world);
  // What "See progress" opens for a child id; the progress page sets it.
  static void SetProgressPage(std::function<void(const std::string&)> open);

  void Close();
  bool IsOpen() const;
  const ProfileList& Children() const { return list_; }
  const std::string& Picked() const { return picked_; }
  const ChildSettings& PickedSettings() const { return settings_; }

  // The buttons' actions.
  void Pick(std::size_t tile);
  void AddChild();
  void RenamePicked();
  void NextRobot();
  void ChangeMusic(int by);
  void ChangeVoice(int by);
  void NextTimeLimit();
  void NextPace();
  void ResetPicked();
  void RemovePicked();
  void SeeProgress();
  void QuitGame();
  void ConfirmYes();
  void ConfirmNo();

 protected:
  void OnCreate() override;

 private:
  void Build();
  void Refresh();
  void Reload();
  void SaveList();
  void SaveSettings();
  void UseVolumes();
  void Confirm(const std::string& question, std::function<void()> yes);
  std::string PickedFolder() const;

  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::SceneObject> confirm_;
  engine::Handle<engine::Text> confirmText_;
  engine::Handle<LetterKeypad> letters_;
  std::array<engine::Handle<engine::SceneObject>, ProfileList::kMaxProfiles> tiles_;
  engine::Handle<engine::SceneObject> addButton_;
  engine::Handle<engine::SceneObject> removeButton_;
  engine::Handle<engine::Text> name_;
  engine::Handle<engine::Text> playing_;
  engine::Handle<engine::SceneObject> robot_;
  engine::Handle<engine::Text> music_;
  engine::Handle<engine::Text> voice_;
  engine::Handle<engine::Text> limit_;
  engine::Handle<engine::Text> pace_;
  engine::Handle<engine::Text> status_;
  std::function<void()> onYes_;
  ProfileList list_;
  ChildSettings settings_;
  std::string picked_ = ProfileList::kFirstId;
  bool recordChanged_ = false;  // the child playing has another record than the scene shows
};

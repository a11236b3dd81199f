// PausePopup: the popup a game shows when paused — music and sound switches
// (the player record's flags) and resume, replay and back to the map. Each
// button acts only while popups take taps.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"

class UserData;

class PausePopup : public engine::Behaviour {
  ENGINE_COMPONENT(PausePopup)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("musicButtonImage", &PausePopup::musicButtonImage)
        .Field("soundButtonImage", &PausePopup::soundButtonImage)
        .Field("musicTextSprite", &PausePopup::musicTextSprite)
        .Field("soundTextSprite", &PausePopup::soundTextSprite)
        .Field("spritesToToggle", &PausePopup::spritesToToggle)
        .Operation("UpdateDisplay", &PausePopup::UpdateDisplay)
        .Operation("Appear", &PausePopup::Appear)
        .Operation("Disappear", &PausePopup::Disappear)
        .Operation("Hide", &PausePopup::Hide)
        .Operation("ToggleMusic", &PausePopup::ToggleMusic)
        .Operation("ToggleSound", &PausePopup::ToggleSound)
        .Operation("Resume", &PausePopup::Resume)
        .Operation("Reload", &PausePopup::Reload)
        .Operation("BackToMap", &PausePopup::BackToMap);
  }

  engine::Handle<engine::Image> musicButtonImage;
  engine::Handle<engine::Image> soundButtonImage;
  engine::Handle<engine::Image> musicTextSprite;
  engine::Handle<engine::Image> soundTextSprite;
  // [0] sound on, [1] sound off, [2] music on, [3] music off, [4] on label, [5] off label.
  std::vector<std::shared_ptr<const engine::Sprite>> spritesToToggle;

  // Refreshes both switches from the player record; opens the popup if closed.
  void UpdateDisplay();
  void Appear();
  void Disappear();
  void Hide();
  void ToggleMusic();
  void ToggleSound();
  void Resume();
  void Reload();
  void BackToMap();

 protected:
  bool appeared_ = false;
  UserData* currentUser_ = nullptr;

  // True while an open popup takes taps (the switches stay usable).
  bool TakesTaps() const;
  // As TakesTaps, and switches popup taps off: a closing button acts once.
  bool TakeTheTap();
  // The current player record, fetched again; none while there is none.
  UserData* FetchUser();

 private:
  void Show(engine::Handle<engine::Image>& image, std::size_t picture, const char* fieldName);
};

// GameEndPopup: the popup a unit game ends with — the score against the
// target, "Great job!" or "Try again!", a happy or sad robot with its sound,
// the achievements earned in this game, and the map, replay and next buttons
// (next hidden after a loss). Its buttons post to the game controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Score.h"

class GameEndPopup : public engine::Behaviour {
  ENGINE_COMPONENT(GameEndPopup)

 public:
  using SpritePtr = std::shared_ptr<const engine::Sprite>;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("congratsTxt", &GameEndPopup::congratsTxt)
        .Field("scorePrefab", &GameEndPopup::scorePrefab)
        .Field("nextButton", &GameEndPopup::nextButton)
        .Field("charRenderer", &GameEndPopup::charRenderer)
        .Field("happy", &GameEndPopup::happy)
        .Field("sad", &GameEndPopup::sad)
        .Field("giggle", &GameEndPopup::giggle)
        .Field("win", &GameEndPopup::win)
        .Field("loose", &GameEndPopup::loose)
        .Field("clear", &GameEndPopup::clear)
        .Field("achievementHolder", &GameEndPopup::achievementHolder)
        .Field("achievementItem", &GameEndPopup::achievementItem)
        .Field("stageCompleteTitleGo", &GameEndPopup::stageCompleteTitleGo)
        .Operation("Appear", &GameEndPopup::Appear)
        .Operation("OnPopupTap", &GameEndPopup::OnPopupTap)
        .Operation("BackToMap", &GameEndPopup::BackToMap)
        .Operation("Next", &GameEndPopup::Next)
        .Operation("Reload", &GameEndPopup::Reload);
  }

  engine::Handle<engine::Text> congratsTxt;
  engine::Handle<Score> scorePrefab;  // a still display of the final score
  engine::Handle<engine::Button> nextButton;
  engine::Handle<engine::Image> charRenderer;
  SpritePtr happy;
  SpritePtr sad;
  std::shared_ptr<const engine::AudioClip> giggle;
  std::shared_ptr<const engine::AudioClip> win;
  std::shared_ptr<const engine::AudioClip> loose;
  std::shared_ptr<const engine::AudioClip> clear;
  engine::Handle<engine::SceneObject> achievementHolder;
  // Copied once per achievement into the holder's row.
  engine::Handle<engine::SceneObject> achievementItem;
  engine::Handle<engine::SceneObject> stageCompleteTitleGo;

  // Fills and opens the popup; the controller shows its object afterwards.
  void UpdateDisplay(int score, int target, const std::vector<SpritePtr>& achievements,
                     bool stageClear);
  void Appear();
  void AddAchievements(const std::vector<SpritePtr>& achievements);
  void OnPopupTap();
  void BackToMap();
  void Next();
  void Reload();

 protected:
  // Observes the character's tap (once), opens the popup, builds the row.
  void OpenPopup(const std::vector<SpritePtr>& achievements);
  // Plays `clip` through the main audio manager; a missing one is logged.
  void PlaySound(const std::shared_ptr<const engine::AudioClip>& clip, const char* which);
  void ShowCharacter(const SpritePtr& picture);
  bool PopupInteraction() const;
  // True once per opening of the popup's interaction: it switches the flag off.
  bool TakePopupInteraction();

  bool levelWon_ = false;

 private:
  bool observingTap_ = false;
  std::vector<engine::Handle<engine::SceneObject>> rowCopies_;  // the row's copies of the item
};

/*
 * Fills the end popup and turns its taps into notifications. UpdateDisplay compares the score with
 * the target, sets text, robot and sound to match, then OpenPopup starts the tap observer, the
 * growing tween and the achievement row. The three buttons share one flag on WindowManager: the
 * first tap accepted switches it off and posts its notification, and from then on buttons and
 * giggles do nothing until the flag is set again. A scene part that is not set costs only its own
 * piece of the display.
 */
#include "game/GameEndPopup.h"

#include <utility>

#include "core/AudioManager.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/base/Log.h"
#include "engine/events/Notification.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenOptions.h"
#include "game/AchievementImage.h"

void GameEndPopup::UpdateDisplay(int score, int target, const std::vector<SpritePtr>& achievements,
                                 bool stageClear) {
  if (Score* meter = scorePrefab.Get())
    meter->ForceDisplay(score, target);
  else
    GetLog().Warning("GameEndPopup: no scorePrefab on " + Owner().Name());

  // Reaching the target exactly is a win: 20 of 20 wins, 19 of 20 does not.
  const bool won = score >= target;
  if (engine::Text* label = congratsTxt.Get()) label->text = won ? "Great job!" : "Try again!";
  if (!won) {
    if (engine::Button* next = nextButton.Get()) next->Owner().SetActive(false);
    PlaySound(loose, "loose");
    ShowCharacter(sad);
    if (stageClear) {
      if (engine::SceneObject* title = stageCompleteTitleGo.Get()) title->SetActive(false);
    }
  } else {
    PlaySound(stageClear ? clear : win, stageClear ? "clear" : "win");
    // Kept for BackToMap, which sends "won" when this is set and "loose" otherwise.
    levelWon_ = true;
    ShowCharacter(happy);
  }
  OpenPopup(achievements);
}

void GameEndPopup::OpenPopup(const std::vector<SpritePtr>& achievements) {
  // Filled once per game; a second fill must not make every tap giggle twice.
  if (!observingTap_) {
    observingTap_ = true;
    Observe(NotificationNames::kOnPopupTap, [this](const engine::Notification&) { OnPopupTap(); });
  }
  Appear();
  AddAchievements(achievements);
}

void GameEndPopup::Appear() {
  // Starts at a tenth of full size so the tween has room to grow; OutBack shoots a little past 1
  // before it settles there.
  Owner().GetTransform().SetLocalScale({0.1f, 0.1f, 0.1f});
  engine::TweenOptions options;
  options.time = 0.5f;
  options.ease = engine::Ease::OutBack;
  ScaleTo(Owner(), {.x = 1.0f, .y = 1.0f}, std::move(options));
}

void GameEndPopup::AddAchievements(const std::vector<SpritePtr>& achievements) {
  // A popup filled again shows the new row, not both.
  for (engine::Handle<engine::SceneObject>& copy : rowCopies_)
    if (engine::SceneObject* old = copy.Get()) old->Destroy();
  rowCopies_.clear();
  // The old copies are dealt with before the early returns below, so a refill without achievements
  // does not keep the earlier row.
  engine::SceneObject* holder = achievementHolder.Get();
  if (!holder) {
    // A missing holder matters only when there is something to show, so an empty list returns
    // without a warning.
    if (!achievements.empty())
      GetLog().Warning("GameEndPopup: no achievementHolder on " + Owner().Name());
    return;
  }
  if (achievements.empty()) {
    holder->SetActive(false);
    return;
  }
  holder->SetActive(true);
  engine::SceneObject* item = achievementItem.Get();
  engine::Scene* scene = holder->GetScene();
  if (!item || !scene) {
    GetLog().Warning("GameEndPopup: no achievementItem to copy on " + Owner().Name());
    return;
  }
  for (const SpritePtr& picture : achievements) {
    if (!picture) {
      GetLog().Warning("GameEndPopup: an achievement without a picture is left out of the row");
      continue;
    }
    engine::SceneObject& copy = scene->Instantiate(*item, holder);
    // Remembered before the image is looked up, so a copy that turns out to have no inner image is
    // still destroyed at the next fill.
    rowCopies_.emplace_back(&copy);
    copy.SetName(item->Name() + " " + std::to_string(copy.SiblingIndex()));
    // The template stays hidden in the popup; its copies are the row.
    copy.SetActive(true);
    AchievementImage* view = copy.GetComponentInChildren<AchievementImage>(true);
    engine::Image* inner = view ? view->innerImage.Get() : nullptr;
    if (!inner) {
      GetLog().Warning("GameEndPopup: the achievement item has no AchievementImage innerImage");
      continue;
    }
    inner->sprite = picture;
  }
}

void GameEndPopup::OnPopupTap() {
  // Reads the flag without switching it off, so the robot can giggle again and again until a
  // button is taken.
  if (!PopupInteraction()) return;
  PlaySound(giggle, "giggle");
}

void GameEndPopup::BackToMap() {
  if (!TakePopupInteraction()) return;
  PostNotification(NotificationNames::kOnBackToMap,
                   engine::NotificationData{{"name", levelWon_ ? "won" : "loose"}});
}

void GameEndPopup::Next() {
  if (!TakePopupInteraction()) return;
  PostNotification(NotificationNames::kOnNextGame);
}

void GameEndPopup::Reload() {
  if (!TakePopupInteraction()) return;
  PostNotification(NotificationNames::kOnReplayGame);
}

bool GameEndPopup::PopupInteraction() const {
  const WindowManager* windows = WindowManager::Instance();
  // Without a window manager, interaction counts as off and the taps are ignored.
  return windows && windows->gamePopupInteractionEnabled;
}

bool GameEndPopup::TakePopupInteraction() {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gamePopupInteractionEnabled) return false;
  // A second tap before the scene changes would leave the game twice.
  windows->gamePopupInteractionEnabled = false;
  return true;
}

void GameEndPopup::PlaySound(const std::shared_ptr<const engine::AudioClip>& clip,
                             const char* which) {
  if (!clip) {
    GetLog().Warning(std::string("GameEndPopup: no ") + which + " sound on " + Owner().Name());
    // Only the sound is lost: the caller goes on to set the robot and open the popup.
    return;
  }
  AudioManager* audio = AudioManager::Main();
  if (!audio) {
    GetLog().Warning("GameEndPopup: no audio manager for the " + std::string(which) + " sound");
    return;
  }
  audio->PlayNewSound(clip, false, false, {});
}

void GameEndPopup::ShowCharacter(const SpritePtr& picture) {
  if (engine::Image* character = charRenderer.Get())
    character->sprite = picture;
  else
    GetLog().Warning("GameEndPopup: no charRenderer on " + Owner().Name());
}

/*
 * Opens and closes the pause popup with a scale tween and turns its button presses into changes to
 * the player record or notifications to the game. UpdateDisplay is the way in: it redraws the
 * switches and plays the opening when appeared_ says the popup is closed. The two toggles flip a
 * flag and redraw, while Resume, Reload and BackToMap first claim the tap, then save and post
 * their notification.
 */
#include "game/PausePopup.h"

#include <cstddef>
#include <string>

#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/TweenOptions.h"
#include "progress/UserDataManager.h"

namespace {

constexpr float kClosedScale = 0.1f;
constexpr float kTweenTime = 0.5f;
// Opening and closing share a name so one always cancels the other.
constexpr const char* kScaleTweenName = "PausePopup.scale";

// The values index spritesToToggle, so their order must match the order of the pictures set on the
// popup.
enum Picture : std::size_t { kSoundOn, kSoundOff, kMusicOn, kMusicOff, kOnLabel, kOffLabel };
constexpr std::size_t kPictureCount = 6;

}  // namespace

bool PausePopup::TakesTaps() const {
  const WindowManager* windows = WindowManager::Instance();
  return windows && windows->gamePopupInteractionEnabled;
}

// Nothing in this class turns the flag on again, so a reopened popup ignores its buttons until the
// flag is set elsewhere.
bool PausePopup::TakeTheTap() {
  WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gamePopupInteractionEnabled) return false;
  // The popup is done with taps at once, so a second tap or another button
  // within the closing half second cannot act as well.
  windows->gamePopupInteractionEnabled = false;
  return true;
}

UserData* PausePopup::FetchUser() {
  UserDataManager* manager = UserDataManager::Instance();
  currentUser_ = manager && manager->currentUser ? &*manager->currentUser : nullptr;
  return currentUser_;
}

void PausePopup::Show(engine::Handle<engine::Image>& image, std::size_t picture,
                      const char* fieldName) {
  engine::Image* target = image.Get();
  if (!target) {
    GetLog().Warning("PausePopup: no " + std::string(fieldName) + " on " + Owner().Name());
    return;
  }
  // There is no range check here: UpdateDisplay has already made sure that all six pictures are
  // present.
  target->sprite = spritesToToggle[picture];
}

void PausePopup::UpdateDisplay() {
  const UserData* user = FetchUser();
  if (!user) {
    GetLog().Error("PausePopup: there is no player record to show the switches of");
  } else if (spritesToToggle.size() < kPictureCount) {
    GetLog().Error("PausePopup: spritesToToggle on " + Owner().Name() + " holds " +
                   std::to_string(spritesToToggle.size()) + " pictures, not " +
                   std::to_string(kPictureCount));
  } else {
    Show(soundButtonImage, user->isSoundEnabled ? kSoundOn : kSoundOff, "soundButtonImage");
    Show(soundTextSprite, user->isSoundEnabled ? kOnLabel : kOffLabel, "soundTextSprite");
    Show(musicButtonImage, user->isMusicEnabled ? kMusicOn : kMusicOff, "musicButtonImage");
    Show(musicTextSprite, user->isMusicEnabled ? kOnLabel : kOffLabel, "musicTextSprite");
  }
  // Reached after the errors above as well, so the popup still opens, with the pictures it had.
  // The flag keeps a toggle's redraw from replaying the opening.
  if (!appeared_) Appear();
}

void PausePopup::Appear() {
  engine::SceneObject& popup = Owner();
  Tweens().Stop(popup, kScaleTweenName);  // a closing one would hide the reopened popup
  const float z = popup.GetTransform().LocalScale().z;
  popup.GetTransform().SetLocalScale({kClosedScale, kClosedScale, z});
  engine::TweenOptions options;
  options.time = kTweenTime;
  options.ease = engine::Ease::OutBack;
  options.name = kScaleTweenName;
  ScaleTo(popup, {.x = 1.0f, .y = 1.0f}, std::move(options));
  appeared_ = true;
}

void PausePopup::Disappear() {
  engine::SceneObject& popup = Owner();
  Tweens().Stop(popup, kScaleTweenName);
  engine::TweenOptions options;
  options.time = kTweenTime;
  options.ease = engine::Ease::InBack;
  options.name = kScaleTweenName;
  options.onComplete = [this] { Hide(); };
  ScaleTo(popup, {.x = kClosedScale, .y = kClosedScale}, std::move(options));
  // Cleared now rather than in Hide, so an UpdateDisplay during the closing half second opens the
  // popup again.
  appeared_ = false;
}

void PausePopup::Hide() { Owner().SetActive(false); }

void PausePopup::ToggleMusic() {
  if (!TakesTaps()) return;
  UserData* user = FetchUser();
  if (!user) {
    GetLog().Error("PausePopup: there is no player record to switch the music of");
    return;
  }
  user->isMusicEnabled = !user->isMusicEnabled;
  // Flag and pictures change before the music source is looked for, so a scene without one still
  // keeps the choice.
  UpdateDisplay();

  engine::World* world = GetWorld();
  engine::Camera* camera = world ? engine::Camera::Main(*world) : nullptr;
  engine::AudioSource* music = camera ? camera->GetComponent<engine::AudioSource>() : nullptr;
  if (!music) {
    GetLog().Warning("PausePopup: the main camera has no music source to switch");
    return;
  }
  if (!user->isMusicEnabled)
    music->Pause();
  else if (!music->IsPlaying())
    music->Play();  // resumes a paused tune where it stopped
}

// Only flips the flag and redraws; unlike ToggleMusic it has no audio source to pause. Neither
// toggle saves: that happens when one of the three closing buttons is pressed.
void PausePopup::ToggleSound() {
  if (!TakesTaps()) return;
  UserData* user = FetchUser();
  if (!user) {
    GetLog().Error("PausePopup: there is no player record to switch the sound of");
    return;
  }
  user->isSoundEnabled = !user->isSoundEnabled;
  UpdateDisplay();
}

void PausePopup::Resume() {
  if (!TakeTheTap()) return;
  Disappear();
  // Saving comes before the notification, so whatever the game does on resuming starts after the
  // save call.
  UserDataManager::SaveUserData();
  PostNotification(NotificationNames::kOnResumeGame);
}

// Unlike Resume and BackToMap it plays no closing tween, so appeared_ stays true.
void PausePopup::Reload() {
  if (!TakeTheTap()) return;
  UserDataManager::SaveUserData();
  PostNotification(NotificationNames::kOnReplayGame);
}

void PausePopup::BackToMap() {
  if (!TakeTheTap()) return;
  Disappear();
  UserDataManager::SaveUserData();
  PostNotification(NotificationNames::kOnBackToMap, engine::NotificationData{{"name", "none"}});
}

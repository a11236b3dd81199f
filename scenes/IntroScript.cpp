/*
 * Runs the title screen from set-up to the level map. OnCreate asks for the pictures, hides the
 * pieces and binds the button; the routine begun in Start then brings in the title and, later, the
 * button, without waiting for any picture. Enter sets sceneDone and schedules LoadHome, which may
 * first show the picker of children and is then called again by its answer.
 */
#include "scenes/IntroScript.h"

#include <exception>
#include <string>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenEngine.h"
#include "grownups/ProfilePicker.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

namespace {

// Accepts null, so a scene that lacks a piece simply goes without it.
void SetShown(engine::SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

// Gives null when the component is unset or gone, which SetShown and SetUniformScale accept.
template <class T>
engine::SceneObject* ObjectOf(const engine::Handle<T>& component) {
  T* c = component.Get();
  return c ? &c->Owner() : nullptr;
}

void SetUniformScale(engine::SceneObject* object, float scale) {
  if (object) object->GetTransform().SetLocalScale({scale, scale, scale});
}

}  // namespace

void IntroScript::OnCreate() { ParseIntro(); }

void IntroScript::Start() { StartRoutine(IntroSequence()); }

void IntroScript::ParseIntro() {
  if (AssetLoadingManager* assets = AssetLoadingManager::Instance()) {
    assets->LoadSpriteAsset(*this, "P_Arm_01", [this](auto sprite) { OnArmLoad(sprite); });
    assets->LoadSpriteAsset(*this, "logo", [this](auto sprite) { OnTitleLoad(sprite); });
    assets->LoadSpriteFromCommon(*this, "intro_splash",
                                 [this](auto sprite) { OnSplashLoad(sprite); });
  }
  SetShown(enterSplash.Get(), false);
  SetShown(charObj.Get(), false);
  SetShown(inkObj.Get(), false);
  SetShown(andObj.Get(), false);
  // The one binding of the button: showing it later must not add a second.
  if (engine::Button* button = enterButton.Get()) OnClick(*button, [this] { Enter(); });
  SetShown(ObjectOf(hand), false);
  SetShown(ObjectOf(title), false);
  SetShown(ObjectOf(enterButton), false);
  if (GameManager* game = GameManager::Instance()) game->introAnimObj = {};
}

// Both waits add up: with a splashDelay of 2 the title comes at 2 seconds and the button at 3.4.
engine::Routine IntroScript::IntroSequence() {
  co_await engine::WaitSeconds{static_cast<double>(splashDelay)};
  BringInTitle();
  co_await engine::WaitSeconds{kButtonDelay};
  ShowEnterButton();
}

void IntroScript::BringInTitle() {
  // Set before ShowSplashPicture, which does nothing until the title counts as shown.
  titleShown = true;
  ShowSplashPicture();
  SetShown(ObjectOf(hand), true);
  SetShown(ObjectOf(title), true);
  SetShown(charObj.Get(), true);
  SetShown(andObj.Get(), true);
  SetShown(inkObj.Get(), true);
  // The small scales are set before the tweens start, so a piece waiting out its delay is not seen
  // at full size.
  SetUniformScale(ObjectOf(title), kTitleStartScale);
  SetUniformScale(charObj.Get(), kArtStartScale);
  SetUniformScale(andObj.Get(), kArtStartScale);
  SetUniformScale(inkObj.Get(), kArtStartScale);
  const engine::Axes to{.x = itemScaleValue, .y = itemScaleValue};
  // Start times follow from the stagger: 0, 0.2, 0.4 and 0.6 seconds. The last piece is still
  // growing when the button appears at 1.4, and ends at 1.6.
  const struct {
    engine::SceneObject* object;
    float delay;
  } pieces[] = {{ObjectOf(title), 0},
                {andObj.Get(), kArtStagger},
                {inkObj.Get(), 2 * kArtStagger},
                {charObj.Get(), 3 * kArtStagger}};
  for (const auto& piece : pieces)
    if (piece.object)
      ScaleTo(*piece.object, to,
              {.time = kGrowTime, .delay = piece.delay, .ease = engine::Ease::OutBack});
}

void IntroScript::ShowEnterButton() {
  // Enter was bound at set-up; showing the button only makes it reachable.
  SetShown(ObjectOf(enterButton), true);
  StartPulsing();
}

bool IntroScript::EnterTakesTaps() const {
  const engine::Button* button = enterButton.Get();
  return !sceneDone && button && button->Owner().ActiveInHierarchy() && button->IsInteractable();
}

// A ping-pong tween has no end of its own; Enter stops it.
void IntroScript::StartPulsing() {
  if (engine::SceneObject* button = ObjectOf(enterButton))
    ScaleTo(*button, {.x = scaleValue, .y = scaleValue},
            {.time = kPulseTime, .ease = engine::Ease::Linear, .loop = engine::LoopType::PingPong});
}

void IntroScript::Enter() {
  // Keeps a second press from playing the sound again and scheduling a second LoadHome.
  if (sceneDone) return;
  if (engine::SceneObject* button = ObjectOf(enterButton)) Tweens().Stop(*button);
  // The sound is optional: a missing clip or an exception is logged, and the way to the map goes
  // on.
  if (AudioManager* audio = AudioManager::Main(); audio && splashSnd) {
    try {
      audio->PlayNewSound(splashSnd, false, false);
    } catch (const std::exception& e) {
      GetLog().Error(std::string("Intro: the enter sound cannot play: ") + e.what());
    }
  } else if (!splashSnd) {
    GetLog().Error("Intro: no enter sound is set");
  }
  sceneDone = true;
  SetShown(enterSplash.Get(), true);
  // Goes by the name that RegisterFields gives LoadHome, so the two must change together. The
  // delay leaves the splash overlay in view for half a second.
  Invoke("LoadHome", kLeaveDelay);
}

void IntroScript::LoadHome() {
  // With more than one child on the installation the child says who plays first.
  if (ProfilePicker::IsNeeded() && !childPicked_) {
    // The answer may come when this intro is gone, so the callback holds a handle and not the bare
    // pointer. It sets childPicked_ before calling LoadHome again, or the picker would open once
    // more.
    const engine::Handle<IntroScript> self(this);
    ProfilePicker::Show(*GetWorld(), [self] {
      if (IntroScript* intro = self.Get()) {
        intro->childPicked_ = true;
        intro->LoadHome();
      }
    });
    return;
  }
  // Reached only when no picker is needed or a child has been picked.
  UserDataManager::SaveUserData();
  WindowManager::ChangeScene(WindowManager::GameScenes::levelselection);
}

void IntroScript::DeleteUser() {
  UserDataManager::DeleteUserData();
  if (engine::Application* app = GameRuntime::Application()) (void)app->GetScenes().LoadScene(0);
}

// On a failed load the null sprite is ignored and the renderer keeps what the scene gave it.
void IntroScript::OnArmLoad(std::shared_ptr<const engine::Sprite> sprite) {
  if (engine::SpriteRenderer* renderer = hand.Get(); renderer && sprite)
    renderer->sprite = std::move(sprite);
}

void IntroScript::OnTitleLoad(std::shared_ptr<const engine::Sprite> sprite) {
  if (engine::SpriteRenderer* renderer = title.Get(); renderer && sprite)
    renderer->sprite = std::move(sprite);
}

void IntroScript::OnSplashLoad(std::shared_ptr<const engine::Sprite> sprite) {
  if (!sprite) return;  // the asset manager has logged why
  GetLog().Info("Intro splash loaded");
  // Kept in introBg because the picture may arrive before the title; BringInTitle then shows it.
  introBg = std::move(sprite);
  ShowSplashPicture();
}

void IntroScript::ShowSplashPicture() {
  // Before the title the scene shows its own plain backdrop; a picture that
  // is not here yet is given to bg when it comes, never an empty one.
  engine::Image* image = bg.Get();
  // Called when the picture arrives and when the title comes in. Whichever happens first returns
  // here, and the second finds both conditions met.
  if (!image || !introBg || !titleShown) return;
  image->sprite = introBg;
  image->color = engine::Color::White();  // the backdrop's tint is for the empty box only
}

// IntroScript: the title screen's controller. After a short splash pause it
// grows the book's title and three pieces of title art in with springy scale
// tweens, then shows a pulsing enter button; the first press plays a sound,
// shows a splash overlay and, half a second later, saves the player record
// and opens the level map. It can also delete the record and start over.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

class IntroScript : public engine::Behaviour {
  ENGINE_COMPONENT(IntroScript)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("introAnimObj", &IntroScript::introAnimObj)
        .Field("hand", &IntroScript::hand)
        .Field("bg", &IntroScript::bg)
        .Field("title", &IntroScript::title)
        .Field("andObj", &IntroScript::andObj)
        .Field("charObj", &IntroScript::charObj)
        .Field("inkObj", &IntroScript::inkObj)
        .Field("enterButton", &IntroScript::enterButton)
        .Field("enterSplash", &IntroScript::enterSplash)
        .Field("splashSnd", &IntroScript::splashSnd)
        .Field("scaleValue", &IntroScript::scaleValue)
        .Field("itemScaleValue", &IntroScript::itemScaleValue)
        .Field("splashDelay", &IntroScript::splashDelay)
        .Operation("Enter", &IntroScript::Enter)
        .Operation("LoadHome", &IntroScript::LoadHome)
        .Operation("DeleteUser", &IntroScript::DeleteUser);
  }

  // Seconds from the title's start to the enter button, and from a press to
  // the level map.
  static constexpr double kButtonDelay = 1.4;
  static constexpr double kLeaveDelay = 0.5;
  // The title grows from this scale, the art pieces from kArtStartScale,
  // each over kGrowTime, the pieces kArtStagger apart after the title.
  static constexpr float kTitleStartScale = 0.01f;
  static constexpr float kArtStartScale = 0.1f;
  static constexpr float kGrowTime = 1.0f;
  static constexpr float kArtStagger = 0.2f;
  static constexpr float kPulseTime = 0.25f;

  engine::Handle<engine::SpriteRenderer> hand;
  engine::Handle<engine::Image> bg;
  engine::Handle<engine::SpriteRenderer> title;
  engine::Handle<engine::SceneObject> andObj;
  engine::Handle<engine::SceneObject> charObj;
  engine::Handle<engine::SceneObject> inkObj;
  engine::Handle<engine::Button> enterButton;
  engine::Handle<engine::SceneObject> enterSplash;
  std::shared_ptr<const engine::AudioClip> splashSnd;
  float scaleValue = 1.1f;
  float itemScaleValue = 0.6745f;
  unsigned int splashDelay = 0;

  // The enter button's click action; only the first press counts.
  void Enter();
  // Saves the player record and opens the level map.
  void LoadHome();
  // Deletes the player record and starts the game over from its boot scene,
  // without the scene switcher's fade. No control of the intro calls it.
  void DeleteUser();

  bool SceneDone() const { return sceneDone; }
  bool TitleShown() const { return titleShown; }
  // The enter button is up and a tap on it would be taken: the title screen
  // is ready for the child.
  bool EnterTakesTaps() const;
  // How long the intro waits by design before its button comes up.
  double PauseBeforeEnter() const { return static_cast<double>(splashDelay) + kButtonDelay; }

 protected:
  void OnCreate() override;
  void Start() override;

 private:
  void ParseIntro();
  engine::Routine IntroSequence();
  void BringInTitle();
  void ShowEnterButton();
  void StartPulsing();
  void OnArmLoad(std::shared_ptr<const engine::Sprite> sprite);
  void OnTitleLoad(std::shared_ptr<const engine::Sprite> sprite);
  void OnSplashLoad(std::shared_ptr<const engine::Sprite> sprite);
  // bg takes the splash picture once it is here and the title has come in.
  void ShowSplashPicture();

  // Kept for scenes that name it; the intro itself does not use it.
  engine::Handle<engine::SceneObject> introAnimObj;
  std::shared_ptr<const engine::Sprite> introBg;
  bool sceneDone = false;
  bool childPicked_ = false;  // the picker of children answered (or was not needed)
  bool titleShown = false;
};

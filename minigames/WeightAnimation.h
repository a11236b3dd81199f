// WeightAnimation: the weighing scale of the drag-and-drop game. It has five
// places for cards, each a card picture and a frame; it shows a placeholder
// at the free place while a card is dragged, plays the add animation of the
// place just filled ("add1" to "add5") and posts animEndEventToDispatch with
// the animation's name under "anim" when that animation has ended.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "core/NotificationNames.h"
#include "engine/anim/Animator.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "minigames/AnimEndReceiver.h"

class WeightAnimation : public engine::Behaviour, public AnimEndReceiver {
  ENGINE_COMPONENT(WeightAnimation)

 public:
  using SpritePtr = std::shared_ptr<const engine::Sprite>;
  using Renderer = engine::Handle<engine::SpriteRenderer>;
  static constexpr int kPlaces = 5;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("card1Obj", &WeightAnimation::card1Obj)
        .Field("card2Obj", &WeightAnimation::card2Obj)
        .Field("card3Obj", &WeightAnimation::card3Obj)
        .Field("card4Obj", &WeightAnimation::card4Obj)
        .Field("card5Obj", &WeightAnimation::card5Obj)
        .Field("card1FrameObj", &WeightAnimation::card1FrameObj)
        .Field("card2FrameObj", &WeightAnimation::card2FrameObj)
        .Field("card3FrameObj", &WeightAnimation::card3FrameObj)
        .Field("card4FrameObj", &WeightAnimation::card4FrameObj)
        .Field("card5FrameObj", &WeightAnimation::card5FrameObj)
        .Field("cardBrokenFrame", &WeightAnimation::cardBrokenFrame)
        .Field("cardFrame", &WeightAnimation::cardFrame)
        .Field("tray", &WeightAnimation::tray)
        .Field("clip", &WeightAnimation::clip)
        .Field("animEndEventToDispatch", &WeightAnimation::animEndEventToDispatch)
        .Field("namedAnimPlaying", &WeightAnimation::namedAnimPlaying)
        .Field("animStage", &WeightAnimation::animStage)
        .Operation("ResetCards", &WeightAnimation::ResetCards);
  }

  WeightAnimation() = default;
  WeightAnimation(const WeightAnimation&) = default;
  ~WeightAnimation() override = default;

  Renderer card1Obj, card2Obj, card3Obj, card4Obj, card5Obj;
  Renderer card1FrameObj, card2FrameObj, card3FrameObj, card4FrameObj, card5FrameObj;
  SpritePtr cardBrokenFrame;  // the placeholder at the free place during a drag
  SpritePtr cardFrame;        // kept with the template; nothing shows it
  Renderer tray;              // the pan the cards are put on
  engine::Handle<engine::Animator> clip;
  std::string animEndEventToDispatch = NotificationNames::kOnWeightAnimEnd;
  std::string namedAnimPlaying;
  int animStage = 0;  // the place whose animation ended last, set by the game

  // "idle", "add1" to "add5" (the trigger of the same number), or any other
  // name (no trigger); the name is reported at the end.
  void playAnimation(const std::string& anim);
  void DispatchAnimEnd() override;
  void SetCard(int cardId, SpritePtr spr);
  // Hides every card and frame; animStage 0.
  void ResetCards();
  // The card of the place at 0.01 scale (its add animation grows it) and its frame.
  void ShowCard(int cardId);
  // The placeholder at full size at the place; its frame stays as it is.
  void ShowBrokenCard(int cardId);
  // Hides the place's card only while it shows the placeholder.
  void HideBrokenCard(int cardId);

  bool IsIdleing() const { return idleing_; }
  // The card and frame renderers of place 1 to 5; none for any other place.
  engine::SpriteRenderer* CardAt(int cardId) const;
  engine::SpriteRenderer* FrameAt(int cardId) const;
  // What the child sees of the pan and the five places on it, as the scale
  // stands now, in the space of `space`: a card let go over it is on the scale.
  engine::Rect CoveredRect(const engine::Transform& space) const;

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  void ResetAllTriggers();
  // The player's sound switch onto the animator; a cue sounding stops with it.
  void ApplySoundSwitch();
  const Renderer* Card(int cardId) const;
  const Renderer* Frame(int cardId) const;

  bool idleing_ = false;
  engine::NotificationData data_;
  bool soundWasOn_ = true;
  bool soundApplied_ = false;
  float cueVolume_ = -1;  // the scene's volume of the scale's cue source; -1: not read yet
};

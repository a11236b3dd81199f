// ZB_AnimatedCharacter2020: a robot that holds up a picture card. The games
// ask for an animation by a short name ("flipon", "correct", "whistle"...);
// the robot turns it into triggers of its body and card animators, keeps
// track of which side of the card shows, and posts animEndEventToDispatch
// with the name under "anim" when a reporting body state is left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/NotificationNames.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/events/Notification.h"
#include "engine/object/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "game/CardHolder.h"
#include "game/ZB_Card.h"
#include "minigames/AnimEndReceiver.h"

class ZB_AnimatedCharacter2020 : public CardHolder, public AnimEndReceiver {
  ENGINE_COMPONENT(ZB_AnimatedCharacter2020)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("charAnimator", &ZB_AnimatedCharacter2020::charAnimator)
        .Field("cardAnimator", &ZB_AnimatedCharacter2020::cardAnimator)
        .Field("picIsHidden", &ZB_AnimatedCharacter2020::picIsHidden)
        .Field("picObj", &ZB_AnimatedCharacter2020::picObj)
        .Field("pictureSize", &ZB_AnimatedCharacter2020::pictureSize)
        .Field("animEndEventToDispatch", &ZB_AnimatedCharacter2020::animEndEventToDispatch)
        .Field("namedAnimPlaying", &ZB_AnimatedCharacter2020::namedAnimPlaying);
  }

  ZB_AnimatedCharacter2020() = default;
  ZB_AnimatedCharacter2020(const ZB_AnimatedCharacter2020&) = default;
  ~ZB_AnimatedCharacter2020() override = default;

  engine::Handle<engine::Animator> charAnimator;
  engine::Handle<engine::Animator> cardAnimator;
  bool picIsHidden = true;  // the card animator starts with the back up
  // Kept for the review game, which hands cards back to the deck; unused here.
  std::shared_ptr<ZB_Card> cardHeld;
  engine::Handle<engine::SpriteRenderer> picObj;
  // The longest side a picture is shown at on the card, in canvas units.
  float pictureSize = 250;
  std::string animEndEventToDispatch = NotificationNames::kOnCharacterAnimEnd;
  std::string namedAnimPlaying;

  void playAnimation(const std::string& anim);
  // Loads the picture `cardName` of the book; a newer picture (asked for or
  // set) wins over a load still under way.
  void InitialiseCard(const std::string& cardName);
  // Shows `spr` on the card (none: a blank card); the side shown stays.
  void SetCardTexture(std::shared_ptr<const engine::Sprite> spr);
  void ShowCardPicture(const std::shared_ptr<const engine::Sprite>& picture) override {
    SetCardTexture(picture);
  }
  // The end of the animation asked for last: posted once, then forgotten.
  void DispatchAnimEnd() override;
  // A movement asked for earlier that ends while a later one waits reports
  // nothing (""): the later name comes when its own movement has ended.
  void DispatchAnimEnd(std::string_view stateName) override;

  // The robot a notification is about: the sender's object (a tap) or the
  // robot itself (an animation end); none for anything else.
  static ZB_AnimatedCharacter2020* Of(const engine::Notification& note);

  bool IsIdleing() const { return idleing_; }
  // The picture requests made so far; a load answers only to the latest.
  std::uint64_t PictureRequest() const { return pictureRequest_; }

 protected:
  void Update() override;

 private:
  void ResetAllCharTriggers();
  void ResetAllCardTriggers();
  // The player's sound switch; on when there is no player record.
  static bool SoundEnabled();
  void ApplySoundSwitch();

  bool idleing_ = false;
  // The body state that plays the request recorded; empty: any ends it.
  std::string movement_;
  std::uint64_t pictureRequest_ = 0;
  bool soundWasOn_ = true;
  bool soundApplied_ = false;
  // The scene's volumes of the body's and the card's cue sources; -1: not read yet.
  float bodyCueVolume_ = -1;
  float cardCueVolume_ = -1;
};

/*
 * Fills one card with a word, its sound and its picture, and answers a tap by bouncing the card
 * and playing the sound. InitialiseItemCard sets the text at once and asks for both assets, whose
 * callbacks store the clip and the sprite separately. Until a clip is there TapItem returns early,
 * so a silent card does not bounce either. The clip goes to the sayer when one can run, otherwise
 * straight to AudioManager.
 */
#include "scenes/PracticeCard.h"

#include <exception>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenEngine.h"

namespace {

// The card's bounce: up by this much, quickly, then back with a little spring.
constexpr float kBounceScale = 1.12f;
constexpr float kBounceUpSeconds = 0.08f;
constexpr float kBounceBackSeconds = 0.2f;
constexpr const char* kBounceTween = "PracticeCard.bounce";

}  // namespace

void PracticeCard::InitialiseItemCard(const std::string& itemSpelling, const std::string& itemSound,
                                      const std::string& itemSprite) {
  soundName_ = itemSound;
  spriteName_ = itemSprite;
  // Drops the clip of an earlier word before the new one is asked for, so a tap in between cannot
  // say the old word.
  itemSnd.reset();
  if (engine::Text* text = itemNameText.Get())
    text->text = itemSpelling;
  else
    GetLog().Warning("PracticeCard: no itemNameText on " + Owner().Name());

  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    GetLog().Error("PracticeCard: no AssetLoadingManager; the card for '" + itemSprite +
                   "' stays without picture and sound");
    return;
  }
  assets->LoadSoundAsset(*this, itemSound, [this](Clip clip) { OnSoundLoad(std::move(clip)); });
  assets->LoadSpriteAsset(*this, itemSprite, [this](std::shared_ptr<const engine::Sprite> s) {
    OnSpriteLoad(std::move(s));
  });
}

void PracticeCard::OnSoundLoad(Clip aClip) {
  // A missing sound leaves the card silent, never broken.
  if (!aClip) GetLog().Warning("PracticeCard: no sound '" + soundName_ + "'; the card is silent");
  itemSnd = std::move(aClip);
}

void PracticeCard::OnSpriteLoad(std::shared_ptr<const engine::Sprite> aSprite) {
  if (!aSprite) {
    GetLog().Warning("PracticeCard: no picture '" + spriteName_ + "'");
    return;
  }
  if (engine::Image* image = innerCardImage.Get()) image->sprite = std::move(aSprite);
}

void PracticeCard::TapItem() {
  if (!itemSnd) return;  // not loaded yet (or missing): the tap does nothing
  Bounce();
  if (sayer_.CanRun()) {
    sayer_(itemSnd);
    return;
  }
  AudioManager* audio = AudioManager::Main();
  if (!audio) return;
  try {
    audio->PlayNewSound(itemSnd, false, false, {});
  } catch (const std::exception& e) {
    GetLog().Error(std::string("PracticeCard: ") + e.what());
  }
}

void PracticeCard::Bounce() {
  // The resting size is read only while no bounce is running. Read in mid-swell at 1.1, it would
  // become the new rest and the next peak would be 1.1 * 1.12 = 1.232, so quick taps would keep
  // enlarging the card.
  if (!bouncing_) restScale_ = Owner().GetTransform().LocalScale();
  bouncing_ = true;
  // Both halves of the bounce share this name, so one call stops whichever is running before the
  // new swell starts.
  Tweens().Stop(Owner(), kBounceTween);
  engine::TweenOptions up;
  up.time = kBounceUpSeconds;
  up.ease = engine::Ease::OutCubic;
  up.name = kBounceTween;
  up.onComplete = [this] {
    engine::TweenOptions back;
    back.time = kBounceBackSeconds;
    back.ease = engine::Ease::OutBack;
    back.name = kBounceTween;
    back.onComplete = [this] {
      Owner().GetTransform().SetLocalScale(restScale_);
      bouncing_ = false;
    };
    ScaleTo(Owner(), {.x = restScale_.x, .y = restScale_.y}, std::move(back));
  };
  ScaleTo(Owner(), {.x = restScale_.x * kBounceScale, .y = restScale_.y * kBounceScale},
          std::move(up));
}

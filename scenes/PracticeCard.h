// PracticeCard: one picture card of the practice list — the card key's
// picture and its written word; a tap says the word once its sound has
// loaded (before that a tap does nothing).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/base/Vector3.h"
#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/render/Sprite.h"
#include "engine/time/OwnedAction.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class PracticeCard : public engine::Behaviour {
  ENGINE_COMPONENT(PracticeCard)

 public:
  using Clip = std::shared_ptr<const engine::AudioClip>;

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("innerCardImage", &PracticeCard::innerCardImage)
        .Field("itemNameText", &PracticeCard::itemNameText)
        .Operation("TapItem", &PracticeCard::TapItem);
  }

  engine::Handle<engine::Image> innerCardImage;
  engine::Handle<engine::Text> itemNameText;

  // Shows `itemSpelling` and loads the sound `itemSound` and the picture
  // `itemSprite` from the player's book.
  void InitialiseItemCard(const std::string& itemSpelling, const std::string& itemSound,
                          const std::string& itemSprite);
  void OnSoundLoad(Clip aClip);
  void OnSpriteLoad(std::shared_ptr<const engine::Sprite> aSprite);
  void TapItem();

  // Who says the word when the card is tapped (the list, so that one word
  // stops the one before); without one the card plays it itself.
  void SetSayer(engine::Component& owner, std::function<void(const Clip&)> say) {
    sayer_ = engine::OwnedAction<void(const Clip&)>(owner, std::move(say));
  }

  // Whether the card is still in its bounce after a tap.
  bool IsBouncing() const { return bouncing_; }

  const Clip& ItemSound() const { return itemSnd; }
  const std::string& SoundName() const { return soundName_; }

 private:
  Clip itemSnd;
  std::string soundName_;
  std::string spriteName_;
  engine::OwnedAction<void(const Clip&)> sayer_;
  bool bouncing_ = false;
  engine::Vector3 restScale_{1, 1, 1};

  // Swells a little and springs back to the card's own size; a tap during the
  // bounce starts it again from where it is, never from the swollen size.
  void Bounce();
};

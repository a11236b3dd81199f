/*
 * Fills one card and answers its taps. Filling writes the word at once, then asks the asset
 * manager for the sound and the picture; each arrives through a callback that stores the clip or
 * sets the sprite. A tap uses the stored clip, handing it to the sayer when that can run and
 * otherwise to the audio manager.
 */
#include "scenes/PracticeCard.h"

#include <exception>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "engine/base/Log.h"

void PracticeCard::InitialiseItemCard(const std::string& itemSpelling, const std::string& itemSound,
                                      const std::string& itemSprite) {
  // Kept before the loads are asked for, because the load callbacks name them in their warnings.
  soundName_ = itemSound;
  spriteName_ = itemSprite;
  // The old clip goes first, so a tap during a new load stays silent instead of saying the
  // previous word.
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

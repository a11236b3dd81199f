/*
 * Resets a card for a new key and takes in its picture when the load answers. InitCard starts the
 * load and OnSpriteLoad finishes it: it stores the result, runs the completion callback, then
 * hands a late picture to the holders already showing the card. An empty answer also runs the
 * callback, with pictureMissing set.
 */
#include "game/ZB_Card.h"

#include <optional>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"

void ZB_Card::InitCard(engine::Behaviour& owner, const std::string& newKey,
                       std::function<void()> axn) {
  if (axn) CompletionMethod = std::move(axn);
  owner_ = &owner;
  keySoundName = newKey;
  isHighPriority = false;
  isAnswered = false;
  key = newKey;
  displayedTimes = 0;
  correctTimes = 0;
  memoryWeight = 0;
  if (GameManager* game = GameManager::Instance()) {
    if (std::optional<SpecialWord> special = game->FindSpecialWord(key))
      keySoundName = special->sound;
  }
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    owner.GetLog().Error("No asset manager to load the picture of " + key);
    return;
  }
  // The load holds the card weakly, so an answer for a destroyed card is dropped.
  std::weak_ptr<ZB_Card> self = weak_from_this();
  assets->LoadSpriteAsset(owner, key, [self](std::shared_ptr<const engine::Sprite> sprite) {
    if (std::shared_ptr<ZB_Card> card = self.lock()) card->OnSpriteLoad(std::move(sprite));
  });
}

void ZB_Card::OnSpriteLoad(std::shared_ptr<const engine::Sprite> sprite) {
  engine::Behaviour* owner = owner_.Get();
  if (!sprite && owner) owner->GetLog().Error("No picture for card " + key);
  cardSprite = sprite;
  pictureMissing = !sprite;
  // Runs before the holders are looked up, so a holder set by the callback gets the picture too.
  if (CompletionMethod) CompletionMethod();
  // The game dealt the card before its picture came: the holder shows a
  // blank until it gets the picture now.
  CardHolder* character = characterHoldingThis.Get();
  CardHolder* dragged = cardHoldingThis.Get();
  if (!character && !dragged) return;
  if (owner) owner->GetLog().Error("Late load " + key);
  if (!sprite) return;
  if (character) character->ShowCardPicture(sprite);
  if (dragged) dragged->ShowCardPicture(sprite);
}

// ZB_Card: one vocabulary item in a game — its key, how often it was shown
// and answered, its picture once loaded, and who shows it now. The deck sorts
// cards by weight so the least practised come back first.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/behaviour/Behaviour.h"
#include "engine/object/Handle.h"
#include "engine/render/Sprite.h"
#include "game/CardHolder.h"

class ZB_Card : public std::enable_shared_from_this<ZB_Card> {
 public:
  static constexpr int kFirstCorrectPts = 2;
  static constexpr int kNextCorrectPts = 1;
  // What a word the child already knows (the word memory says) starts with:
  // as if answered right once, so it comes round a third as often at first.
  static constexpr int kKnownWordWeight = 3;

  std::string key;
  int displayedTimes = 0;
  int correctTimes = 0;
  bool isHighPriority = false;
  bool isAnswered = false;
  // Added by the deck from the word memory; 0 for a word the memory knows nothing of.
  int memoryWeight = 0;
  std::shared_ptr<const engine::Sprite> cardSprite;
  // The picture's load came back empty: no holder can show this card.
  bool pictureMissing = false;
  bool missingTold = false;  // the game has said it will not deal the card
  engine::Handle<CardHolder> characterHoldingThis;
  engine::Handle<CardHolder> cardHoldingThis;
  std::string keySoundName;

  // -1 for a high-priority card; else each showing counts 1 and each right
  // answer 3, on top of what the word memory adds.
  int weight() const {
    return isHighPriority ? -1 : memoryWeight + displayedTimes + 3 * correctTimes;
  }
  // What a right answer to this card is worth now.
  int value() const { return isAnswered ? kNextCorrectPts : kFirstCorrectPts; }

  // Resets the card to `newKey` and starts loading its picture; `axn` (may be
  // empty) runs once the picture is there. The load's answer goes to this
  // card while `owner` lives; the card must be held by a shared_ptr.
  void InitCard(engine::Behaviour& owner, const std::string& newKey, std::function<void()> axn);
  // The load's answer. A picture that arrives while a holder already shows
  // the card is logged and handed to that holder.
  void OnSpriteLoad(std::shared_ptr<const engine::Sprite> sprite);

 private:
  std::function<void()> CompletionMethod;
  engine::Handle<engine::Behaviour> owner_;  // for the log
};

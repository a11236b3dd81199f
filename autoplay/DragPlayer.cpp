/*
 * Answers a question by dragging a shelf card to the drop target with a press, a run of moves and
 * a release. Ready holds the question back until the asked card can be lifted; Answer then picks a
 * card, drives the pointer and reads the game's drag and scale state to tell whether each stage
 * was taken. Both cast the game unchecked, so Plays must have accepted it first.
 */
#include "autoplay/DragPlayer.h"

#include <vector>

#include "core/WindowManager.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "minigames/DragAndDropGame.h"
#include "play/PlayDriver.h"

namespace {

// Where an object's centre is, in canvas units.
engine::Vector2 CanvasPoint(const engine::SceneObject& object) {
  const engine::Vector3 p = object.GetTransform().Position();
  return {p.x, p.y};
}

}  // namespace

bool DragPlayer::Plays(const BaseGame& game) const {
  return dynamic_cast<const DragAndDropGame*>(&game) != nullptr;
}

bool DragPlayer::Ready(const BaseGame& game) const {
  const auto& g = static_cast<const DragAndDropGame&>(game);
  const WindowManager* windows = WindowManager::Instance();
  if (!g.IsRunning() || g.IsPaused() || g.HasEnded() || !g.CurrentCard() || g.AwaitingScale() ||
      g.IsDragging() || g.CardDragged() || !g.cardDrop.Get() || !windows ||
      !windows->gameInteractionEnabled)
    return false;
  // A child drags what it sees: the asked card is on the shelf with its picture.
  const auto* holder = dynamic_cast<const DraggingCard*>(g.CurrentCard()->cardHoldingThis.Get());
  const engine::Image* picture = holder ? holder->innerCardImage.Get() : nullptr;
  return holder && holder->Owner().ActiveInHierarchy() && !holder->isDragDisabled && picture &&
         picture->sprite;
}

bool DragPlayer::Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                        std::string& error) {
  auto& g = static_cast<DragAndDropGame&>(game);
  const CardHolder* asked = g.CurrentCard()->cardHoldingThis.Get();
  std::vector<DraggingCard*> cards;
  // The index stays below both DisplayNum and the shelf's size, so a shelf shorter than the
  // display count is not read past its end.
  for (int i = 0; i < g.DisplayNum() && i < static_cast<int>(g.allCardsInShelf.size()); ++i) {
    DraggingCard* card = g.allCardsInShelf[static_cast<std::size_t>(i)].Get();
    if (!card || !card->Owner().ActiveInHierarchy() || card->isDragDisabled) continue;
    // With right true only the asked card passes; with right false every usable card but that one
    // does.
    if ((static_cast<const CardHolder*>(card) == asked) == right) cards.push_back(card);
  }
  if (cards.empty()) {
    error = right ? "no shelf card shows the asked word" : "no other card is on the shelf";
    return false;
  }
  DraggingCard& card =
      *cards[static_cast<std::size_t>(random.Range(0, static_cast<int>(cards.size())))];
  const std::string path = card.Owner().Path();
  const engine::Vector2 from = CanvasPoint(card.Owner());
  const engine::Vector2 to = CanvasPoint(*g.cardDrop.Get());
  // A finger is not a straight line at one speed: the number of moves
  // varies, and the path bows a little up or down.
  const int steps = random.Range(6, 15);
  const float bow = static_cast<float>(random.Value() * 160 - 80);
  driver.PressAt(from);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    // A parabola that is zero at both ends and reaches bow halfway, so the last move lands exactly
    // on the target. With bow 40, t = 0.25 lifts by 40 * 4 * 0.25 * 0.75 = 30 and t = 0.5 by 40.
    const float lift = bow * 4 * t * (1 - t);
    driver.MoveTo({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t + lift});
    // The first move must already start the drag. If it did not, the pointer is released before
    // returning, so no press is left held.
    if (i == 1 && !g.IsDragging()) {
      driver.ReleaseAt(to);
      error = "the drag of " + path + " did not lift the card";
      return false;
    }
  }
  driver.ReleaseAt(to);
  if (g.IsDragging()) {
    error = "the release of " + path + " on the scale did not end the drag";
    return false;
  }
  if (!right) {
    // The wrong card flies back before the next drag can start.
    return driver.WaitUntil([&g] { return g.HasEnded() || !g.CardDragged(); },
                            "the card " + path + " back on the shelf", kSettleTimeout, error);
  }
  // A taken drop shows as the scale being awaited, the game won or the game ended; any one of them
  // is enough.
  if (!g.AwaitingScale() && !g.GameWon() && !g.HasEnded()) {
    error = "the drop of the asked card " + path + " was not taken by the scale";
    return false;
  }
  return true;
}

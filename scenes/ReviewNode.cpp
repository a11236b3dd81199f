/*
 * Turns a review's state into the look of its map node. InitReview stores id, type and state
 * before it calls UpdateState, which picks the disc colour, the label colour and whether the pipe
 * is filled. ShowStateMarks then runs last, for every state.
 */
#include "scenes/ReviewNode.h"

#include "core/LevelLine.h"
#include "engine/base/Log.h"
#include "engine/ui/Image.h"

void ReviewNode::InitReview(std::int32_t unit_id, const std::string& id, UnitStates state) {
  unitId = unit_id;
  unitType = LevelLine::kReview;
  currentState = state;
  if (engine::Text* label = stageText.Get()) label->text = id;
  UpdateState();
}

void ReviewNode::UpdateState() {
  // Every open review has the one colour of an open review, whatever its type.
  auto colour = [this](std::size_t index) {
    if (index < stateColors.size()) {
      if (engine::Image* disc = unitStateImg.Get()) disc->color = stateColors[index];
    } else {
      GetLog().Warning("ReviewNode " + Owner().Name() + ": no state colour " +
                       std::to_string(index));
    }
  };
  auto blackLabels = [this] {
    if (engine::Text* label = stageText.Get()) label->color = engine::Color::Black();
    if (engine::Text* label = unitText.Get()) label->color = engine::Color::Black();
  };
  switch (currentState) {
    case UnitStates::locked: colour(0); break;
    case UnitStates::unlocked:
      // The colour list runs locked 0, completed 1, unlocked 2, not in the order of these cases; a
      // list too short leaves the disc as it was.
      colour(2);
      blackLabels();
      FillPipe();
      break;
    case UnitStates::completed:
      colour(1);
      blackLabels();
      FillPipe();
      break;
  }
  ShowStateMarks();
}

// ReviewPlayer: the review — a tap on the robot holding the asked word's
// card, mostly at once and now and then after a slow look; a wrong answer is
// a tap on another robot or, now and then, the word left to run out (never
// in the untimed pace, where a word waits).
// A review ends only when three lives are lost, so after kHonestQuestions
// right answers in one review the player misses on purpose until it ends; those
// misses close the review and are not counted as the bot's answers.
#pragma once

#include "autoplay/GamePlayer.h"
#include "engine/object/Handle.h"
#include "engine/object/SceneObject.h"

class ReviewGame;

class ReviewPlayer : public GamePlayer {
 public:
  // Words a review is played for before it is ended by misses.
  static constexpr int kHonestQuestions = 12;
  // Chances of a slow right answer and of a word left to run out (for a wrong one).
  static constexpr double kSlowChance = 0.25;
  static constexpr double kRunOutChance = 0.3;

  const char* Name() const override { return "review"; }
  bool Plays(const BaseGame& game) const override;
  // A word is asked, taps are taken and the asked robot is where a finger reaches it.
  bool Ready(const BaseGame& game) const override;
  bool Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
              std::string& error) override;
  bool MissOnPurpose(BaseGame& game) override;

 private:
  // The words this review counted right so far; a new review starts at none.
  int RightAnswers(ReviewGame& game);
  bool Tap(ReviewGame& game, const engine::SceneObject& robot, PlayDriver& driver,
           std::string& error);

  engine::Handle<ReviewGame> review_;
  int baseline_ = 0;  // right answers on the review's cards when it was first seen
};

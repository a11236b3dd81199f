#include "autoplay/ReviewPlayer.h"

#include <vector>

#include "core/WindowManager.h"
#include "engine/object/SceneObject.h"
#include "minigames/ReviewGame.h"
#include "play/PlayDriver.h"

namespace {

const engine::SceneObject* AskedRobot(const ReviewGame& g) {
  const CardHolder* holder =
      g.CurrentCard() ? g.CurrentCard()->characterHoldingThis.Get() : nullptr;
  const auto* robot = dynamic_cast<const ReviewGame::Robot*>(holder);
  return robot ? &robot->Owner() : nullptr;
}

bool Open(const ReviewGame& g) {
  const WindowManager* windows = WindowManager::Instance();
  return g.QuestionOpen() && g.IsRunning() && !g.IsPaused() && !g.HasEnded() && windows &&
         windows->gameInteractionEnabled;
}

}  // namespace

bool ReviewPlayer::Plays(const BaseGame& game) const {
  return dynamic_cast<const ReviewGame*>(&game) != nullptr;
}

bool ReviewPlayer::Ready(const BaseGame& game) const {
  const auto& g = static_cast<const ReviewGame&>(game);
  // The interface's driver is not here: readiness is the game's, and the
  // reach of the asked robot is checked again at the tap.
  return Open(g) && AskedRobot(g);
}

int ReviewPlayer::RightAnswers(ReviewGame& game) {
  // Each right answer counts once on its card; the game's count, not the
  // bot's, so a tap that went astray or a word that ran out is no right answer.
  int rights = 0;
  for (const auto& card : game.OverallCards()) rights += card ? card->correctTimes : 0;
  if (review_.Get() != &game) {
    review_ = engine::Handle<ReviewGame>(&game);
    baseline_ = rights;
  }
  return rights - baseline_;
}

bool ReviewPlayer::MissOnPurpose(BaseGame& game) {
  return RightAnswers(static_cast<ReviewGame&>(game)) >= kHonestQuestions;
}

bool ReviewPlayer::Tap(ReviewGame& g, const engine::SceneObject& robot, PlayDriver& driver,
                       std::string& error) {
  const std::string path = robot.Path();
  if (!driver.Tap(path, error)) return false;
  if (g.QuestionOpen()) {
    error = "the tap on " + path + " did not reach the robot";
    return false;
  }
  return true;
}

bool ReviewPlayer::Answer(BaseGame& game, bool right, PlayDriver& driver, engine::Random& random,
                          std::string& error) {
  auto& g = static_cast<ReviewGame&>(game);
  (void)RightAnswers(g);  // a review's first word sets where its count starts
  const double timeLeft = g.RoundTime() + 3;
  // Untimed, a word never runs out: a miss is a tap on another robot.
  if (!right && PaceRunsOut(g.GamePace()) && random.Value() < kRunOutChance) {
    // The word runs out: the round timer answers for the child.
    return driver.WaitUntil([&g] { return !g.QuestionOpen() || g.HasEnded(); },
                            "the round timer to run out", timeLeft, error);
  }
  if (right && random.Value() < kSlowChance)
    driver.Seconds(1 + random.Value() * 2);  // a slow look, well inside the round
  // The robot to tap must be where a finger reaches it; the belts carry
  // robots on and off the screen, so it is waited for.
  const engine::SceneObject* chosen = nullptr;
  const auto choose = [&] {
    if (!Open(g)) return true;
    const engine::SceneObject* asked = AskedRobot(g);
    std::vector<const engine::SceneObject*> robots;
    for (const auto& handle : g.CharactersInScene()) {
      const ReviewGame::Robot* robot = handle.Get();
      if (!robot || (&robot->Owner() == asked) != right) continue;
      if (robot->Owner().ActiveInHierarchy() && driver.TapReaches(robot->Owner()))
        robots.push_back(&robot->Owner());
    }
    if (robots.empty()) return false;
    chosen = robots[static_cast<std::size_t>(random.Range(0, static_cast<int>(robots.size())))];
    return true;
  };
  if (!driver.WaitUntil(choose, right ? "the asked robot on screen" : "another robot on screen",
                        timeLeft, error))
    return false;
  // The word ran out while the robot was coming: the timer answered.
  if (!chosen) return true;
  return Tap(g, *chosen, driver, error);
}

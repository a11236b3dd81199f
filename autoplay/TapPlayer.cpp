/*
 * Holds the steps shared by the tap games: Ready tells when a question can be answered, Choose
 * draws a robot at random among those that fit, and TapRobot taps it and checks that the tap was
 * taken.
 */
#include "autoplay/TapPlayer.h"

#include <vector>

#include "core/WindowManager.h"
#include "engine/object/SceneObject.h"
#include "play/PlayDriver.h"

bool TapPlayer::Ready(const BaseGame& game) const {
  const WindowManager* windows = WindowManager::Instance();
  return game.IsRunning() && !game.IsPaused() && !game.HasEnded() && game.CurrentCard() &&
         game.CurrentCard()->characterHoldingThis.Get() && windows &&
         windows->gameInteractionEnabled;
}

TapGame::Robot* TapPlayer::Choose(const TapGame& game, bool right, engine::Random& random) {
  const CardHolder* holder =
      game.CurrentCard() ? game.CurrentCard()->characterHoldingThis.Get() : nullptr;
  std::vector<TapGame::Robot*> robots;
  for (const auto& handle : game.Characters()) {
    TapGame::Robot* robot = handle.Get();
    if (!robot || !robot->Owner().ActiveInHierarchy()) continue;
    // With right true only the holder of the asked card passes, so without a holder the result is
    // null; with right false every other active robot does.
    if ((static_cast<const CardHolder*>(robot) == holder) == right) robots.push_back(robot);
  }
  if (robots.empty()) return nullptr;
  return robots[static_cast<std::size_t>(random.Range(0, static_cast<int>(robots.size())))];
}

bool TapPlayer::TapRobot(const TapGame::Robot& robot, PlayDriver& driver, std::string& error) {
  const std::string path = robot.Owner().Path();
  if (!driver.Tap(path, error)) return false;
  const WindowManager* windows = WindowManager::Instance();
  // A taken tap switches interaction off at once, so finding it still on means the tap missed.
  // This only works if it was on before the tap, as Ready requires.
  if (windows && windows->gameInteractionEnabled) {
    error = "the tap on " + path + " did not reach the robot";
    return false;
  }
  return true;
}

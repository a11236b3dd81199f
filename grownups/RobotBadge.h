// RobotBadge: a child's robot picture — the robots' head on a square of the
// child's colour — as the corner and the picker of children show it.
#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"

namespace engine {
class Behaviour;
class SceneObject;
}  // namespace engine

class RobotBadge {
 public:
  // The sides a badge is drawn at (canvas units): the corner's, the picker's,
  // the break screen's. The content has the head drawn for each at the size
  // it is shown (RobotBadgeHead<size>, tools/content/badges.py), so it is
  // never scaled up; another size takes the next larger picture.
  static constexpr int kSizes[] = {130, 300, 360};
  // The head's share of the badge's side.
  static constexpr float kHeadWidth = 0.84f;
  static constexpr float kHeadHeight = 0.8f;

  // The head picture for a badge of side `size`.
  static std::string HeadPicture(float size);
  // A badge under `parent`; the head picture comes from the shared pictures
  // when it has loaded (`owner` owns the load).
  static engine::SceneObject& Build(engine::Behaviour& owner, engine::SceneObject& parent,
                                    const std::string& name, engine::Vector2 position, float size);
  static void SetRobot(engine::SceneObject& badge, int robot);
  static engine::Color Colour(int robot);
};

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
  // A badge under `parent`; the head picture comes from the shared pictures
  // when it has loaded (`owner` owns the load).
  static engine::SceneObject& Build(engine::Behaviour& owner, engine::SceneObject& parent,
                                    const std::string& name, engine::Vector2 position, float size);
  static void SetRobot(engine::SceneObject& badge, int robot);
  static engine::Color Colour(int robot);
};

/*
 * Enters four component classes in the caller's registry; a further class needs its own line here
 * before this call makes it known.
 */
#include "scenes/SceneComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "scenes/IntroScript.h"
#include "scenes/LevelScene.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"

void RegisterSceneComponents(engine::ComponentRegistry& registry) {
  // One line per menu-scene component type.
  registry.Register<IntroScript>();
  registry.Register<UnitNode>();
  registry.Register<ReviewNode>();
  registry.Register<LevelScene>();
}

#include "scenes/SceneComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "scenes/LevelScene.h"
#include "scenes/ReviewNode.h"
#include "scenes/UnitNode.h"

void RegisterSceneComponents(engine::ComponentRegistry& registry) {
  // One line per menu-scene component type.
  registry.Register<UnitNode>();
  registry.Register<ReviewNode>();
  registry.Register<LevelScene>();
}

/*
 * Makes the menu scenes' component types known to the engine's registry and gives the grown-ups'
 * corner the callback that opens the progress page.
 */
#include "scenes/SceneComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "grownups/GrownUpsCorner.h"
#include "scenes/ChildProgress.h"
#include "scenes/IntroScript.h"
#include "scenes/LevelScene.h"
#include "scenes/PracticeCard.h"
#include "scenes/PracticeLine.h"
#include "scenes/PracticeScene.h"
#include "scenes/ReviewNode.h"
#include "scenes/TrophyCell.h"
#include "scenes/TrophyScene.h"
#include "scenes/UnitNode.h"

// Keeps no hold on the registry, and the callback set at the end captures nothing, so it stays
// usable after this returns.
void RegisterSceneComponents(engine::ComponentRegistry& registry) {
  // One line per menu-scene component type.
  registry.Register<IntroScript>();
  registry.Register<UnitNode>();
  // Derives from UnitNode but is a type of its own here; its RegisterFields lists the base's
  // fields first.
  registry.Register<ReviewNode>();
  registry.Register<LevelScene>();
  registry.Register<PracticeLine>();
  registry.Register<PracticeCard>();
  registry.Register<PracticeScene>();
  registry.Register<TrophyCell>();
  registry.Register<TrophyScene>();
  registry.Register<ChildProgress>();
  // The corner (below the scenes) opens the progress page through this.
  GrownUpsCorner::SetProgressPage([](const std::string& id) { ChildProgress::OpenFromCorner(id); });
}

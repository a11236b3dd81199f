/*
 * Registers the framework's component types one after another with the registry the caller passes
 * in, and keeps no state itself.
 */
#include "game/FrameworkComponents.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/AchievementImage.h"
#include "game/Bonus.h"
#include "game/GameEndPopup.h"
#include "game/PausePopup.h"
#include "game/ReviewEndPopup.h"
#include "game/RoundTimer.h"
#include "game/Score.h"
#include "game/SettingsPopup.h"
#include "game/Speaker.h"
#include "game/Timer.h"
#include "game/TutorialHand.h"

void RegisterFrameworkComponents(engine::ComponentRegistry& registry) {
  // One line per framework component type.
  registry.Register<Timer>();
  registry.Register<RoundTimer>();
  registry.Register<Score>();
  registry.Register<Bonus>();
  registry.Register<Speaker>();
  registry.Register<PausePopup>();
  registry.Register<SettingsPopup>();
  registry.Register<GameEndPopup>();
  registry.Register<ReviewEndPopup>();
  // GameEndPopup looks for this type in each copy of its row item; without it the copy never gets
  // its achievement's picture.
  registry.Register<AchievementImage>();
  registry.Register<TutorialHand>();
}

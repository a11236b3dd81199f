/*
 * Registers the mini-games' component classes in one registry and their animation state behaviour
 * in another, so it has to run before files that use these types are read.
 */
#include "minigames/MiniGameComponents.h"

#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "minigames/CardDropSlot.h"
#include "minigames/DispatchAnimEnd.h"
#include "minigames/DoubleTapGame.h"
#include "minigames/DragAndDropGame.h"
#include "minigames/DraggingCard.h"
#include "minigames/ReviewGame.h"
#include "minigames/SingleTapGame.h"
#include "minigames/WeightAnimation.h"
#include "minigames/ZB_AnimatedCharacter2020.h"

void RegisterMiniGameComponents(engine::ComponentRegistry& components,
                                engine::StateBehaviourRegistry& behaviours) {
  components.Register<ZB_AnimatedCharacter2020>();
  components.Register<SingleTapGame>();
  components.Register<DoubleTapGame>();
  components.Register<WeightAnimation>();
  components.Register<DraggingCard>();
  components.Register<CardDropSlot>();
  components.Register<DragAndDropGame>();
  components.Register<ReviewGame>();
  // The behaviour is registered under an explicit name, unlike the components above; changing
  // kTypeName changes the name it is found by.
  behaviours.Register<DispatchAnimEnd>(DispatchAnimEnd::kTypeName);
}

#include "minigames/MiniGameComponents.h"

#include "engine/anim/StateBehaviourRegistry.h"
#include "engine/scene/ComponentRegistry.h"
#include "minigames/DispatchAnimEnd.h"
#include "minigames/ReviewGame.h"
#include "minigames/ZB_AnimatedCharacter2020.h"

void RegisterMiniGameComponents(engine::ComponentRegistry& components,
                                engine::StateBehaviourRegistry& behaviours) {
  components.Register<ZB_AnimatedCharacter2020>();
  components.Register<ReviewGame>();
  behaviours.Register<DispatchAnimEnd>(DispatchAnimEnd::kTypeName);
}

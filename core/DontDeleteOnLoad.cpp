/*
 * Marks its owner persistent at creation, if there is a world.
 */
#include "core/DontDeleteOnLoad.h"

#include "engine/object/World.h"

void DontDeleteOnLoad::OnCreate() {
  if (engine::World* world = GetWorld()) world->MarkPersistent(Owner());
}

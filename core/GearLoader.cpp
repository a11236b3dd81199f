/*
 * Applies rotateSpeed once per Update and skips a gear that does not resolve.
 */
#include "core/GearLoader.h"

#include "engine/object/Transform.h"

void GearLoader::Update() {
  if (engine::SceneObject* turned = gear.Get()) turned->GetTransform().Rotate(rotateSpeed);
}

/*
 * Links a component to its owner, world and registered operations. State changes go through the
 * world when there is one, and otherwise act on the component or its owner directly.
 */
#include "engine/object/Component.h"

#include "engine/object/Scene.h"
#include "engine/object/SceneObject.h"
#include "engine/object/World.h"

namespace engine {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

World* Component::GetWorld() const { return owner_ ? owner_->GetWorld() : nullptr; }

const std::string& Component::Name() const { return owner_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already stored, so the world sees the new value.
  if (World* world = GetWorld()) world->RefreshLive(*this);
}

void Component::Destroy() {
  if (World* world = GetWorld()) {
    world->RequestDestroy(*this);
    return;
  }
  // With no world to defer the removal, the owner does it immediately.
  if (owner_) owner_->RemoveComponentNow(*this);
}

bool Component::CallOperation(std::string_view name) {
  const OperationInfo* op = Type().FindOperation(name);
  if (!op) return false;
  op->call(*this);
  return true;
}

}  // namespace engine

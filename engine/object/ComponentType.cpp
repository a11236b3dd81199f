/*
 * Searches a type's field and operation tables in registration order, so the first of two equal
 * names wins, and runs each field's own remap on a copied component.
 */
#include "engine/object/ComponentType.h"

#include "engine/object/Component.h"

namespace engine {

std::unique_ptr<Component> ComponentType::Create() const { return factory_ ? factory_() : nullptr; }

const FieldInfo* ComponentType::FindField(std::string_view name) const {
  // The result points into fields_, so a later AddField may invalidate it.
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view name) const {
  for (const auto& op : operations_)
    if (op.name == name) return &op;
  return nullptr;
}

void ComponentType::RemapReferences(Component& c, const CloneMap& map) const {
  for (const auto& f : fields_) f.remap(c, map);
}

}  // namespace engine

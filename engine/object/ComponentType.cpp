/*
 * Gives each component type its id and serves lookups, creation and reference remapping from the
 * tables that registration filled.
 */
#include "engine/object/ComponentType.h"

#include "engine/base/Threading.h"
#include "engine/object/Component.h"

namespace engine {

namespace {
// Atomic because threads may build different types at once; the first gets 0, the next 1.
std::atomic<std::size_t> nextTypeId{0};
}  // namespace

ComponentType::ComponentType(std::string name, std::function<std::unique_ptr<Component>()> factory,
                             const std::type_info& cppType)
    : name_(std::move(name)), factory_(std::move(factory)), cppType_(&cppType), id_(nextTypeId++) {}

std::unique_ptr<Component> ComponentType::Create() const { return factory_ ? factory_() : nullptr; }

// The first of duplicate names wins; a later AddField may reallocate the table and invalidate the
// returned pointer.
const FieldInfo* ComponentType::FindField(std::string_view name) const {
  for (const auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view name) const {
  for (const auto& op : operations_)
    if (op.name == name) return &op;
  return nullptr;
}

// A handle whose target is not in the map keeps pointing where it did.
void ComponentType::RemapReferences(Component& c, const CloneMap& map) const {
  for (const auto& f : fields_) f.remap(c, map);
}

}  // namespace engine

/*
 * Looks assets up by bundle, name and exact type together, so a right name with the wrong type is
 * a miss; a null entry counts as missing too, and `error` is written only on failure.
 */
#include "engine/scene/AssetLookup.h"

namespace engine {

std::shared_ptr<const void> AssetTable::Find(const AssetRef& ref, std::type_index type,
                                             std::string& error) const {
  auto it = assets_.find({ref.bundle, ref.name, type});
  if (it != assets_.end() && it->second) return it->second;
  error = "the asset \"" + ref.name + "\"" +
          (ref.bundle.empty() ? std::string(" of the built-in resources")
                              : " in bundle \"" + ref.bundle + "\"") +
          " is missing or of another kind";
  return nullptr;
}

}  // namespace engine

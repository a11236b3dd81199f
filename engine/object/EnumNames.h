// EnumNames<E>: the names data files use for an enum's values. Specialise it
// next to the enum; FieldTraits reads it, and numbers stay accepted for the
// values it lists. Kept apart from FieldTraits so enum headers stay light.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Specialise with `static std::vector<std::pair<std::string_view, E>> Entries()`
// to let data files name an enum's values; unspecialised enums take numbers.
template <class E>
struct EnumNames {
  static std::vector<std::pair<std::string_view, E>> Entries() { return {}; }
};

}  // namespace engine

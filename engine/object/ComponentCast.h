// ComponentCast: a component as a T, or none, as dynamic_cast would say —
// but the answer for each component class is worked out once per T and then
// read from a table by the class's type id, so the many lookups of a type a
// component is not (most of every frame's lookups) walk no RTTI.
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/object/Component.h"

namespace engine {

namespace detail {

enum class IsA : std::uint8_t { Unknown, Yes, No };

// One table per T, indexed by ComponentType::Id(); per thread, so a worker
// that builds objects never races the main thread over it.
template <class T>
std::vector<IsA>& IsATable() {
  thread_local std::vector<IsA> table;
  return table;
}

}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    if (!c) return nullptr;
    const ComponentType& type = c->Type();
    // A subclass that did not name itself with ENGINE_COMPONENT shares its
    // base's table; it gets the plain cast, which is always right.
    if (&typeid(*c) != &type.CppType()) return dynamic_cast<T*>(c);
    auto& table = detail::IsATable<T>();
    if (type.Id() >= table.size()) table.resize(type.Id() + 1, detail::IsA::Unknown);
    detail::IsA& known = table[type.Id()];
    if (known == detail::IsA::No) return nullptr;
    if (known == detail::IsA::Yes) {
      // A plain base of Component casts down for free; an interface (or a
      // virtual base) needs the real cast, which now is known to succeed.
      if constexpr (requires(Component * p) { static_cast<T*>(p); })
        return static_cast<T*>(c);
      else
        return dynamic_cast<T*>(c);
    }
    T* t = dynamic_cast<T*>(c);
    known = t ? detail::IsA::Yes : detail::IsA::No;
    return t;
  }
}

}  // namespace engine

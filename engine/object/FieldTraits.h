// FieldTraits<M>: what the engine knows about a component field's C++ type:
// its kind (for data files and debug dumps), how to assign it from a data
// file's FieldValue with type checks, and how to point the references it
// holds at a copy. Other modules add kinds (assets) by specialising
// FieldTraits for their own types; enums get names through EnumNames<E>.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/object/CloneMap.h"
#include "engine/object/EnumNames.h"
#include "engine/object/FieldValue.h"
#include "engine/object/Handle.h"

namespace engine {

class SceneObject;
class Component;

enum class FieldKind {
  Bool,
  Int,
  Float,
  Text,
  Vector2,
  Vector3,
  Color,
  Enum,
  ObjectRef,     // Handle<SceneObject>
  ComponentRef,  // Handle<SomeComponent>
  AssetRef,      // a shared asset (sprite, clip, font, ...), added by other modules
  Array,         // std::vector of any of the above
};

namespace detail {

bool NumberOf(const FieldValue& v, double& out);
// A list of minCount to maxCount numbers in float range; false with the
// reason ("expected <what>, found a list of 4", "item 1: ...") in `error`.
bool NumbersOf(const FieldValue& v, std::size_t minCount, std::size_t maxCount, float* out,
               std::size_t& count, std::string_view what, std::string& error);
std::string Expected(std::string_view what, const FieldValue& got);
// "the number 1e+40 is out of range" and the like, without an overflowing cast.
std::string NumberMessage(double d, std::string_view what);
// Finds the object of a reference; false with an error for a broken path.
bool ResolveObject(const FieldValue& v, const AssignContext& ctx, SceneObject*& out,
                   std::string& error);
Component* FirstComponentOf(SceneObject& object, const std::type_info& type,
                            bool (*matches)(Component*));

}  // namespace detail

template <class M, class = void>
struct FieldTraits;  // a field of an unknown type does not compile

template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static void Remap(bool&, const CloneMap&) {}
  static bool Assign(bool& m, const FieldValue& v, const AssignContext&, std::string& error) {
    if (auto* b = std::get_if<bool>(&v.value)) {
      m = *b;
      return true;
    }
    error = detail::Expected("true or false", v);
    return false;
  }
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static void Remap(M&, const CloneMap&) {}
  static bool Assign(M& m, const FieldValue& v, const AssignContext&, std::string& error) {
    double d = 0;
    if (!detail::NumberOf(v, d) || d != std::floor(d)) {
      error = detail::Expected("a whole number", v);
      return false;
    }
    // max() + 1 is exact in a double where max() itself may round up.
    if (d < static_cast<double>(std::numeric_limits<M>::min()) ||
        d >= static_cast<double>(std::numeric_limits<M>::max()) + 1.0) {
      error = detail::NumberMessage(d, "is out of range");
      return false;
    }
    m = static_cast<M>(d);
    return true;
  }
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static void Remap(M&, const CloneMap&) {}
  static bool Assign(M& m, const FieldValue& v, const AssignContext&, std::string& error) {
    double d = 0;
    if (!detail::NumberOf(v, d) || !std::isfinite(d)) {
      error = detail::Expected("a number", v);
      return false;
    }
    // A number past the type's range would turn into infinity, not a value.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<M>::max())) {
      error = detail::NumberMessage(d, "is out of range");
      return false;
    }
    m = static_cast<M>(d);
    return true;
  }
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_enum_v<M>>> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static void Remap(M&, const CloneMap&) {}
  static bool Assign(M& m, const FieldValue& v, const AssignContext&, std::string& error) {
    const auto entries = EnumNames<M>::Entries();
    if (auto* s = std::get_if<std::string>(&v.value)) {
      for (const auto& [name, value] : entries)
        if (name == *s) {
          m = value;
          return true;
        }
      std::string known;
      for (const auto& [name, value] : entries)
        known += (known.empty() ? "" : ", ") + std::string(name);
      error = "\"" + *s + "\" is not one of: " + (known.empty() ? "(numbers only)" : known);
      return false;
    }
    double d = 0;
    if (!detail::NumberOf(v, d) || d != std::floor(d)) {
      error = detail::Expected("a name or a whole number", v);
      return false;
    }
    using U = std::underlying_type_t<M>;
    bool known = !entries.empty()
                     ? false
                     : d >= static_cast<double>(std::numeric_limits<U>::min()) &&
                           d < static_cast<double>(std::numeric_limits<U>::max()) + 1.0;
    for (const auto& [name, value] : entries)
      if (static_cast<double>(static_cast<U>(value)) == d) known = true;
    if (!known) {
      error = detail::NumberMessage(d, "names no value");
      return false;
    }
    m = static_cast<M>(static_cast<std::underlying_type_t<M>>(d));
    return true;
  }
};

template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kKind = FieldKind::Text;
  static void Remap(std::string&, const CloneMap&) {}
  static bool Assign(std::string& m, const FieldValue& v, const AssignContext&,
                     std::string& error) {
    if (auto* s = std::get_if<std::string>(&v.value)) {
      m = *s;
      return true;
    }
    error = detail::Expected("text", v);
    return false;
  }
};

template <>
struct FieldTraits<Vector2> {
  static constexpr FieldKind kKind = FieldKind::Vector2;
  static void Remap(Vector2&, const CloneMap&) {}
  static bool Assign(Vector2& m, const FieldValue& v, const AssignContext&, std::string& error) {
    float n[2];
    std::size_t count = 0;
    if (!detail::NumbersOf(v, 2, 2, n, count, "a list of 2 numbers", error)) return false;
    m = {n[0], n[1]};
    return true;
  }
};

template <>
struct FieldTraits<Vector3> {
  static constexpr FieldKind kKind = FieldKind::Vector3;
  static void Remap(Vector3&, const CloneMap&) {}
  // Two numbers set x and y and leave z as it was: a scale of [2, 2] keeps
  // its z of 1 (a z of 0 would make the object's matrix uninvertible).
  static bool Assign(Vector3& m, const FieldValue& v, const AssignContext&, std::string& error) {
    float n[3] = {0, 0, 0};
    std::size_t count = 0;
    if (!detail::NumbersOf(v, 2, 3, n, count, "a list of 2 or 3 numbers", error)) return false;
    m = {n[0], n[1], count == 3 ? n[2] : m.z};
    return true;
  }
};

template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static void Remap(Color&, const CloneMap&) {}
  static bool Assign(Color& m, const FieldValue& v, const AssignContext&, std::string& error);
};

template <class T>
struct FieldTraits<Handle<T>> {
  static constexpr FieldKind kKind =
      std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static void Remap(Handle<T>& h, const CloneMap& map) { map.Remap(h); }
  static bool Assign(Handle<T>& m, const FieldValue& v, const AssignContext& ctx,
                     std::string& error) {
    SceneObject* object = nullptr;
    if (!detail::ResolveObject(v, ctx, object, error)) return false;
    if (!object) {
      m = nullptr;
      return true;
    }
    if constexpr (std::is_same_v<T, SceneObject>) {
      m = Handle<T>(object);
    } else {
      Component* c = detail::FirstComponentOf(
          *object, typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
      if (!c) {
        error = std::string("the object has no component of the field's type");
        return false;
      }
      m = Handle<T>(dynamic_cast<T*>(c));
    }
    return true;
  }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::Array;
  static constexpr FieldKind kElementKind = FieldTraits<E>::kKind;
  static void Remap(std::vector<E>& v, const CloneMap& map) {
    for (auto& e : v) FieldTraits<E>::Remap(e, map);
  }
  static bool Assign(std::vector<E>& m, const FieldValue& v, const AssignContext& ctx,
                     std::string& error) {
    auto* list = std::get_if<FieldValue::List>(&v.value);
    if (!list) {
      error = detail::Expected("a list", v);
      return false;
    }
    std::vector<E> out(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      if (!FieldTraits<E>::Assign(out[i], (*list)[i], ctx, error)) {
        error = "item " + std::to_string(i) + ": " + error;
        return false;
      }
    }
    m = std::move(out);
    return true;
  }
};

// Traits for a field holding a shared asset of type T: assigned from an
// asset reference that the loader has loaded beforehand. Specialise as
// `template <> struct FieldTraits<std::shared_ptr<const T>> : AssetFieldTraits<T> {};`
template <class T>
struct AssetFieldTraits {
  static constexpr FieldKind kKind = FieldKind::AssetRef;
  static std::type_index AssetType() { return typeid(T); }
  static void Remap(std::shared_ptr<const T>&, const CloneMap&) {}
  static bool Assign(std::shared_ptr<const T>& m, const FieldValue& v, const AssignContext& ctx,
                     std::string& error) {
    if (v.IsNull()) {
      m.reset();
      return true;
    }
    auto* ref = std::get_if<AssetRef>(&v.value);
    if (!ref) {
      error = detail::Expected("an asset reference", v);
      return false;
    }
    auto asset = ctx.FindAsset(*ref, typeid(T), error);
    if (!asset) return false;
    m = std::static_pointer_cast<const T>(asset);
    return true;
  }
};

// The asset type a field (or its elements) refers to; void for others.
template <class M>
std::type_index AssetTypeOf() {
  if constexpr (requires { FieldTraits<M>::AssetType(); })
    return FieldTraits<M>::AssetType();
  else if constexpr (FieldTraits<M>::kKind == FieldKind::Array)
    return AssetTypeOf<typename M::value_type>();
  else
    return typeid(void);
}

template <class M>
struct HandleTarget {
  using type = void;
};
template <class T>
struct HandleTarget<Handle<T>> {
  using type = T;
};

// The component type a component reference (or its elements) points at;
// void for every other field.
template <class M>
std::type_index ReferenceTypeOf() {
  if constexpr (FieldTraits<M>::kKind == FieldKind::ComponentRef)
    return typeid(typename HandleTarget<M>::type);
  else if constexpr (FieldTraits<M>::kKind == FieldKind::Array)
    return ReferenceTypeOf<typename M::value_type>();
  else
    return typeid(void);
}

// The names data files may give an enum field (or the items of a list of
// enums); empty for every other field and for enums that take numbers only.
template <class M>
std::vector<std::string> EnumNamesOf() {
  std::vector<std::string> names;
  if constexpr (std::is_enum_v<M>) {
    for (const auto& [name, value] : EnumNames<M>::Entries()) names.emplace_back(name);
  } else if constexpr (FieldTraits<M>::kKind == FieldKind::Array) {
    names = EnumNamesOf<typename M::value_type>();
  }
  return names;
}

}  // namespace engine

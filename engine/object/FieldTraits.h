// FieldTraits<M>: what the engine knows about a component field's C++ type:
// its kind (for the scene files and debug dumps) and how to point the
// references it holds at a copy. Other modules add kinds (assets) by
// specialising FieldTraits for their own types.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/object/CloneMap.h"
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
  AssetRef,      // added by the asset module
  Array,         // std::vector of any of the above
};

template <class M, class = void>
struct FieldTraits;  // a field of an unknown type does not compile

template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static void Remap(bool&, const CloneMap&) {}
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_integral_v<M> && !std::is_same_v<M, bool>>> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static void Remap(M&, const CloneMap&) {}
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_floating_point_v<M>>> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static void Remap(M&, const CloneMap&) {}
};

template <class M>
struct FieldTraits<M, std::enable_if_t<std::is_enum_v<M>>> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static void Remap(M&, const CloneMap&) {}
};

template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kKind = FieldKind::Text;
  static void Remap(std::string&, const CloneMap&) {}
};

template <>
struct FieldTraits<Vector2> {
  static constexpr FieldKind kKind = FieldKind::Vector2;
  static void Remap(Vector2&, const CloneMap&) {}
};

template <>
struct FieldTraits<Vector3> {
  static constexpr FieldKind kKind = FieldKind::Vector3;
  static void Remap(Vector3&, const CloneMap&) {}
};

template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static void Remap(Color&, const CloneMap&) {}
};

template <class T>
struct FieldTraits<Handle<T>> {
  static constexpr FieldKind kKind =
      std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static void Remap(Handle<T>& h, const CloneMap& map) { map.Remap(h); }
};

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::Array;
  static constexpr FieldKind kElementKind = FieldTraits<E>::kKind;
  static void Remap(std::vector<E>& v, const CloneMap& map) {
    for (auto& e : v) FieldTraits<E>::Remap(e, map);
  }
};

}  // namespace engine

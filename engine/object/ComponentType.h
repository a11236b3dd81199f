// ComponentType: a component class described once — its name, a factory,
// its fields (by member pointer, with the name data files use) and the
// operations that data and timed calls may name. The scene loader, the
// template copier and debug dumps all read this one table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/object/FieldTraits.h"

namespace engine {

class Component;

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  FieldKind elementKind = FieldKind::Int;  // for arrays
  // For asset fields (and arrays of them): the asset's C++ type; else void.
  std::type_index assetType = typeid(void);
  // For component references (and arrays of them): the component's C++ type; else void.
  std::type_index referenceType = typeid(void);
  // For enum fields (and arrays of them): the value names data files may use.
  std::vector<std::string> enumNames;
  // Where the member is; none for a property (a getter and a setter).
  std::function<void*(Component&)> address;
  std::function<void(Component&, const CloneMap&)> remap;
  // Sets the field from a data file's value; false with the reason in `error`.
  std::function<bool(Component&, const FieldValue&, const AssignContext&, std::string& error)>
      assign;
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&)> call;
};

class ComponentType {
 public:
  ComponentType(std::string name, std::function<std::unique_ptr<Component>()> factory,
                const std::type_info& cppType = typeid(void));

  const std::string& Name() const { return name_; }
  // A small number of its own, counted from 0 through the process, so
  // per-type answers can live in plain tables (ComponentCast.h).
  std::size_t Id() const { return id_; }
  // The C++ class the table describes.
  const std::type_info& CppType() const { return *cppType_; }
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const FieldInfo* FindField(std::string_view name) const;
  const OperationInfo* FindOperation(std::string_view name) const;
  const std::vector<OperationInfo>& Operations() const { return operations_; }
  // False for abstract types, which data files cannot add.
  bool CanCreate() const { return static_cast<bool>(factory_); }
  // A new component with its constructor values; none for abstract types.
  std::unique_ptr<Component> Create() const;
  // Points every reference field of `c` that targets the original tree at the copy.
  void RemapReferences(Component& c, const CloneMap& map) const;

  void AddField(FieldInfo field) { fields_.push_back(std::move(field)); }
  FieldInfo& LastField() { return fields_.back(); }
  void AddOperation(OperationInfo op) { operations_.push_back(std::move(op)); }

 private:
  std::string name_;
  std::function<std::unique_ptr<Component>()> factory_;
  const std::type_info* cppType_;
  std::size_t id_;
  std::vector<FieldInfo> fields_;
  std::vector<OperationInfo> operations_;
};

// Handed to a component's static RegisterFields(r); one line per field.
template <class C>
class FieldRegistrar {
 public:
  explicit FieldRegistrar(ComponentType& type) : type_(type) {}

  template <class B, class M>
  FieldRegistrar& Field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, C>, "a field of the component or of a base of it");
    using Traits = FieldTraits<M>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kKind;
    if constexpr (Traits::kKind == FieldKind::Array) f.elementKind = Traits::kElementKind;
    f.address = [member](Component& c) -> void* { return &(static_cast<C&>(c).*member); };
    f.remap = [member](Component& c, const CloneMap& map) {
      Traits::Remap(static_cast<C&>(c).*member, map);
    };
    f.assetType = AssetTypeOf<M>();
    f.referenceType = ReferenceTypeOf<M>();
    f.enumNames = EnumNamesOf<M>();
    f.assign = [member](Component& c, const FieldValue& v, const AssignContext& ctx,
                        std::string& error) {
      return Traits::Assign(static_cast<C&>(c).*member, v, ctx, error);
    };
    type_.AddField(std::move(f));
    return *this;
  }

  // A field whose component must react once a data file has set it: after
  // the value is assigned, `afterAssign` runs on the component.
  template <class B, class M, class D>
  FieldRegistrar& Field(std::string name, M B::*member, void (D::*afterAssign)()) {
    static_assert(std::is_base_of_v<D, C>, "an operation of the component or of a base of it");
    Field(name, member);
    FieldInfo& f = type_.LastField();
    auto assign = std::move(f.assign);
    f.assign = [assign, afterAssign](Component& c, const FieldValue& v, const AssignContext& ctx,
                                     std::string& error) {
      if (!assign(c, v, ctx, error)) return false;
      (static_cast<C&>(c).*afterAssign)();
      return true;
    };
    return *this;
  }

  // A field that is no member but a getter and a setter, such as a
  // rectangle's anchored position, which depends on the parent. It has no
  // address; fields are assigned in table order, so it goes after the
  // members it depends on.
  template <class B, class V>
  FieldRegistrar& Property(std::string name, V (B::*get)() const, void (B::*set)(V)) {
    static_assert(std::is_base_of_v<B, C>, "a property of the component or of a base of it");
    using Traits = FieldTraits<V>;
    static_assert(Traits::kKind != FieldKind::ObjectRef &&
                      Traits::kKind != FieldKind::ComponentRef && Traits::kKind != FieldKind::Array,
                  "a property holds a plain value");
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kKind;
    f.address = [](Component&) -> void* { return nullptr; };
    f.remap = [](Component&, const CloneMap&) {};
    f.assetType = AssetTypeOf<V>();
    f.enumNames = EnumNamesOf<V>();
    f.assign = [get, set](Component& c, const FieldValue& v, const AssignContext& ctx,
                          std::string& error) {
      C& self = static_cast<C&>(c);
      V value = (self.*get)();
      if (!Traits::Assign(value, v, ctx, error)) return false;
      (self.*set)(value);
      return true;
    };
    type_.AddField(std::move(f));
    return *this;
  }

  template <class B>
  FieldRegistrar& Operation(std::string name, void (B::*method)()) {
    static_assert(std::is_base_of_v<B, C>, "an operation of the component or of a base of it");
    type_.AddOperation(
        {std::move(name), [method](Component& c) { (static_cast<C&>(c).*method)(); }});
    return *this;
  }

 private:
  ComponentType& type_;
};

template <class C>
const ComponentType& ComponentTypeOf() {
  static const ComponentType type = [] {
    std::function<std::unique_ptr<Component>()> factory;
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
      factory = [] { return std::unique_ptr<Component>(std::make_unique<C>()); };
    ComponentType t(C::kTypeName, std::move(factory), typeid(C));
    FieldRegistrar<C> registrar(t);
    if constexpr (requires { C::RegisterFields(registrar); }) C::RegisterFields(registrar);
    return t;
  }();
  return type;
}

}  // namespace engine

// Put at the top of every concrete component class: names the type, ties it
// to its ComponentType and makes it copyable into template instances.
// Fields are listed in an optional `template <class R> static void
// RegisterFields(R& r)` that calls its base's RegisterFields first.
#define ENGINE_COMPONENT(Class)                                 \
 public:                                                        \
  static constexpr const char* kTypeName = #Class;              \
  const ::engine::ComponentType& Type() const override {        \
    return ::engine::ComponentTypeOf<Class>();                  \
  }                                                             \
  std::unique_ptr<::engine::Component> Clone() const override { \
    return std::make_unique<Class>(*this);                      \
  }

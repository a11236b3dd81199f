// StateBehaviourType: a state behaviour class described once — its name in
// controller files, a factory, and its fields by member pointer with the
// names files use — the same one-table scheme as ComponentType, with the
// same FieldTraits checks. Behaviour fields hold no object references, since
// a controller is shared by every animator using it; assets (sounds) they
// name are loaded with the controller and shared as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/anim/StateBehaviour.h"
#include "engine/object/FieldTraits.h"

namespace engine {

struct BehaviourFieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  FieldKind elementKind = FieldKind::Int;  // for arrays
  // The asset type the field (or its items) refers to; void for none.
  std::type_index assetType = typeid(void);
  // For enum fields (and arrays of them): the value names files may use.
  std::vector<std::string> enumNames;
  // Sets the field from a controller file's value, its assets found through
  // `assets`; false with the reason.
  std::function<bool(StateBehaviour&, const FieldValue&, const AssignContext& assets,
                     std::string& error)>
      assign;
};

class StateBehaviourType {
 public:
  using Factory = std::function<std::unique_ptr<StateBehaviour>()>;

  StateBehaviourType(std::string name, Factory factory)
      : name_(std::move(name)), factory_(std::move(factory)) {}

  const std::string& Name() const { return name_; }
  const std::vector<BehaviourFieldInfo>& Fields() const { return fields_; }
  const BehaviourFieldInfo* FindField(std::string_view name) const;
  // A new instance with its constructor values; none if the factory made none.
  std::unique_ptr<StateBehaviour> Create() const { return factory_ ? factory_() : nullptr; }

  void AddField(BehaviourFieldInfo field) { fields_.push_back(std::move(field)); }

 private:
  std::string name_;
  Factory factory_;
  std::vector<BehaviourFieldInfo> fields_;
};

// Handed to a behaviour's static RegisterFields(r); one line per field.
template <class B>
class BehaviourFieldRegistrar {
 public:
  explicit BehaviourFieldRegistrar(StateBehaviourType& type) : type_(type) {}

  template <class Base, class M>
  BehaviourFieldRegistrar& Field(std::string name, M Base::*member) {
    static_assert(std::is_base_of_v<Base, B>, "a field of the behaviour or of a base of it");
    using Traits = FieldTraits<M>;
    static_assert(Traits::kKind != FieldKind::ObjectRef && Traits::kKind != FieldKind::ComponentRef,
                  "a state behaviour's field refers to no object");
    BehaviourFieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kKind;
    if constexpr (Traits::kKind == FieldKind::Array) f.elementKind = Traits::kElementKind;
    f.assetType = AssetTypeOf<M>();
    f.enumNames = EnumNamesOf<M>();
    f.assign = [member](StateBehaviour& b, const FieldValue& v, const AssignContext& assets,
                        std::string& error) {
      return Traits::Assign(static_cast<B&>(b).*member, v, assets, error);
    };
    type_.AddField(std::move(f));
    return *this;
  }

 private:
  StateBehaviourType& type_;
};

// The type of behaviour class B under `name`, made by `factory`.
template <class B>
StateBehaviourType MakeStateBehaviourType(std::string name, StateBehaviourType::Factory factory) {
  StateBehaviourType type(std::move(name), std::move(factory));
  BehaviourFieldRegistrar<B> registrar(type);
  if constexpr (requires { B::RegisterFields(registrar); }) B::RegisterFields(registrar);
  return type;
}

}  // namespace engine

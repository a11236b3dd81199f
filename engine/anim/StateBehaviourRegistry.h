// StateBehaviourRegistry: behaviour type names, as controller files use
// them, mapped to their types (factory and fields). The application owns one
// and fills it at start; tests make their own. Nothing registers itself.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviourType.h"

namespace engine {

class StateBehaviourRegistry {
 public:
  using Factory = StateBehaviourType::Factory;

  // A later registration of a name replaces the earlier one.
  void Register(StateBehaviourType type);
  // A type with no fields, made by `factory`.
  void Register(std::string typeName, Factory factory) {
    Register(StateBehaviourType(std::move(typeName), std::move(factory)));
  }
  // T with the fields of T::RegisterFields, made by its default constructor
  // or by `factory` (for instances that need something from the caller).
  template <class T>
  void Register(std::string typeName) {
    Register<T>(std::move(typeName),
                [] { return std::unique_ptr<StateBehaviour>(std::make_unique<T>()); });
  }
  template <class T, class F>
  requires std::is_invocable_v<F>
  void Register(std::string typeName, F factory) {
    Register(MakeStateBehaviourType<T>(std::move(typeName), [factory = std::move(factory)] {
      return std::unique_ptr<StateBehaviour>(factory());
    }));
  }
  bool Contains(std::string_view typeName) const;
  // Every registered type name, in order.
  std::vector<std::string> Names() const;
  // None for an unknown name.
  const StateBehaviourType* Find(std::string_view typeName) const;

  // A new instance with the entry's fields set, the assets they name taken
  // from `assets` (the controller they were loaded with; none: no assets);
  // none with the reason in `error` ("field 'label': expected text, found a
  // number") when the type is unknown or a field is unknown, mistyped or
  // rejected.
  std::unique_ptr<StateBehaviour> Create(const BehaviourEntry& entry, std::string& error,
                                         const AnimatorController* assets = nullptr) const;

 private:
  std::map<std::string, StateBehaviourType, std::less<>> types_;
};

}  // namespace engine

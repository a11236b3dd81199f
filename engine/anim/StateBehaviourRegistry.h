// StateBehaviourRegistry: behaviour type names, as controller files use
// them, mapped to factories. The application owns one and fills it at start;
// tests make their own. Nothing registers itself.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateBehaviour.h"

namespace engine {

class StateBehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateBehaviour>()>;

  // A later registration of a name replaces the earlier one.
  void Register(std::string typeName, Factory factory);
  template <class T>
  void Register(std::string typeName) {
    Register(std::move(typeName),
             [] { return std::unique_ptr<StateBehaviour>(std::make_unique<T>()); });
  }
  bool Contains(std::string_view typeName) const;

  // A new instance configured from the entry's settings; none with the reason
  // in `error` when the type is unknown or rejects its settings.
  std::unique_ptr<StateBehaviour> Create(const BehaviourEntry& entry, std::string& error) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace engine

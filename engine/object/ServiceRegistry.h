// ServiceRegistry: the application's services (clock, scheduler, tweens,
// notifications, ...) by type, so components reach them through their world
// rather than through globals, and each test can run its own application.
#pragma once

#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {

class ServiceRegistry {
 public:
  template <class T>
  void Provide(T& service) {
    services_[std::type_index(typeid(T))] = &service;
  }
  template <class T>
  void Withdraw() {
    services_.erase(std::type_index(typeid(T)));
  }
  template <class T>
  T* Find() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }
  // The service; a missing one is a wiring mistake, reported as logic_error.
  template <class T>
  T& Get() const {
    if (T* s = Find<T>()) return *s;
    throw std::logic_error(std::string("service not provided: ") + typeid(T).name());
  }

 private:
  std::unordered_map<std::type_index, void*> services_;
};

}  // namespace engine

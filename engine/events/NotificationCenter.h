// NotificationCenter: components register as observers of a notification
// name with a handler; a post delivers at once, before Post returns, to every
// registered observer that still exists and is not being destroyed, in the
// order they registered.
// Registering the same observer for the same name again does not add a second
// delivery: the newer handler replaces the older one and keeps its place.
// Observers registered or removed during a post take effect for later posts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/events/Notification.h"
#include "engine/object/Handle.h"

namespace engine {

class Component;
class Log;

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  explicit NotificationCenter(Log& log) : log_(log) {}

  void AddObserver(Component& observer, std::string name, Handler handler);
  void RemoveObserver(const Component& observer, std::string_view name);
  void RemoveObserver(const Component& observer);

  void Post(Object* sender, std::string name, std::optional<NotificationData> data = {});
  void Post(Object& sender, std::string name, std::optional<NotificationData> data = {}) {
    Post(&sender, std::move(name), std::move(data));
  }

  // Observers of `name` that still exist and are not being destroyed.
  std::size_t ObserverCount(std::string_view name) const;

 private:
  struct Observer {
    Handle<Component> observer;
    const Component* key = nullptr;
    std::shared_ptr<Handler> handler;  // shared so a post can outlive a replacement
  };

  Log& log_;
  std::unordered_map<std::string, std::vector<Observer>> observers_;
};

}  // namespace engine

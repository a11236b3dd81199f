// Notification: what a post carries — the sender, the name, and an optional
// table of text keys to text values.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "engine/object/Handle.h"

namespace engine {

using NotificationData = std::map<std::string, std::string>;

struct Notification {
  Handle<Object> sender;
  std::string name;
  std::optional<NotificationData> data;

  // The value of `key`, or empty when there is no data or no such key.
  std::string Get(const std::string& key) const {
    if (!data) return {};
    auto it = data->find(key);
    return it == data->end() ? std::string{} : it->second;
  }
};

}  // namespace engine

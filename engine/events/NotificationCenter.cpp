/*
 * Keeps an ordered list of observers for each notification name and calls their handlers from
 * inside Post. An entry pairs a handle, which tells whether the component still exists, with a raw
 * address used for matching. Dead entries are swept from a name's list when that name is next
 * added to or posted.
 */
#include "engine/events/NotificationCenter.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"
#include "engine/object/Component.h"

namespace engine {

void NotificationCenter::AddObserver(Component& observer, std::string name, Handler handler) {
  auto& list = observers_[std::move(name)];
  // Swept before the search, so a new component at a reused address cannot match a dead one's
  // entry.
  std::erase_if(list, [](const Observer& o) { return !o.observer; });
  auto shared = std::make_shared<Handler>(std::move(handler));
  for (auto& o : list)
    if (o.key == &observer) {
      o.handler = std::move(shared);
      return;
    }
  list.push_back({Handle<Component>(observer), &observer, std::move(shared)});
}

void NotificationCenter::RemoveObserver(const Component& observer, std::string_view name) {
  auto it = observers_.find(std::string(name));
  if (it == observers_.end()) return;
  std::erase_if(it->second, [&](const Observer& o) { return o.key == &observer; });
}

void NotificationCenter::RemoveObserver(const Component& observer) {
  for (auto& [name, list] : observers_)
    std::erase_if(list, [&](const Observer& o) { return o.key == &observer; });
}

void NotificationCenter::Post(Object* sender, std::string name,
                              std::optional<NotificationData> data) {
  auto it = observers_.find(name);
  if (it == observers_.end()) return;
  auto& list = it->second;
  std::erase_if(list, [](const Observer& o) { return !o.observer; });
  if (list.empty()) return;

  // The name is moved only after the lookup that needs it; from here on note.name is the one to
  // read.
  const Notification note{Handle<Object>(sender), std::move(name), std::move(data)};
  // Deliver to a snapshot: handlers may register, remove or destroy others.
  const std::vector<Observer> snapshot = list;
  for (const auto& o : snapshot) {
    if (!o.observer || o.observer->IsDestroyPending()) continue;
    // Looked up afresh because an earlier handler may have changed the list. An observer removed
    // by then is skipped, one added is not in the snapshot, and one whose handler was replaced
    // still gets the old handler this time.
    const auto& current = observers_[note.name];
    const bool stillRegistered =
        std::any_of(current.begin(), current.end(),
                    [&](const Observer& c) { return c.key == o.key && c.observer; });
    if (!stillRegistered) continue;
    try {
      (*o.handler)(note);
    } catch (const std::exception& e) {
      log_.Error("Exception in observer of " + note.name + " on " + o.key->Owner().Path() + ": " +
                 e.what());
    } catch (...) {
      log_.Error("Exception in observer of " + note.name + " on " + o.key->Owner().Path());
    }
  }
}

std::size_t NotificationCenter::ObserverCount(std::string_view name) const {
  auto it = observers_.find(std::string(name));
  if (it == observers_.end()) return 0;
  return static_cast<std::size_t>(std::count_if(
      it->second.begin(), it->second.end(),
      [](const Observer& o) { return o.observer && !o.observer->IsDestroyPending(); }));
}

}  // namespace engine

#include "soundcues/BaseTimer.h"

#include <algorithm>

namespace Tessel::Animation::Runtime {

bool BaseTimer::IsComplete() {
  const bool completed = _completed;
  _completed = false;
  return completed;
}

void BaseTimer::AddOnComplete(const void* key, Action action) {
  RemoveOnComplete(key);
  onComplete_.push_back({key, std::move(action)});
}

void BaseTimer::RemoveOnComplete(const void* key) {
  std::erase_if(onComplete_, [key](const Subscriber& s) { return s.key == key; });
}

void BaseTimer::FireOnComplete() {
  _completed = true;
  // A copy: a subscriber may add or remove subscribers while it runs.
  const std::vector<Subscriber> subscribers = onComplete_;
  for (const Subscriber& s : subscribers)
    if (s.action) s.action();
}

}  // namespace Tessel::Animation::Runtime

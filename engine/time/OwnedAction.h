// OwnedAction: a stored callback together with the component it belongs to.
// It calls back only while that owner lives and is not being destroyed, so a
// script destroyed before its click, sound or load lands is never called.
// Every engine API that keeps a callback for later keeps it in one of these.
#pragma once

#include <functional>
#include <utility>

#include "engine/object/Component.h"
#include "engine/object/Handle.h"

namespace engine {

template <class Signature>
class OwnedAction;

template <class... Args>
class OwnedAction<void(Args...)> {
 public:
  OwnedAction() = default;
  template <class F>
  OwnedAction(Component& owner, F action) : owner_(owner), action_(std::move(action)) {}

  // Set, and its owner still there to be called.
  bool CanRun() const {
    const Component* owner = owner_.Get();
    return action_ && owner && !owner->IsDestroyPending();
  }
  // Runs the action when it can; false when it did not run.
  bool operator()(Args... args) const {
    if (!CanRun()) return false;
    // A copy: the action may replace or destroy what holds it.
    const std::function<void(Args...)> action = action_;
    action(std::forward<Args>(args)...);
    return true;
  }
  explicit operator bool() const { return static_cast<bool>(action_); }
  void Reset() {
    owner_.Reset();
    action_ = nullptr;
  }

 private:
  Handle<Component> owner_;
  std::function<void(Args...)> action_;
};

}  // namespace engine

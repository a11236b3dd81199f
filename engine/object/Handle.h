// Handle<T>: a weak reference to a scene object or a component. It never
// keeps its target alive and reads as none once the target is destroyed
// (destruction happens at the end of the frame in which it was asked for).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/object/Object.h"

namespace engine {

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: none converts implicitly
  Handle(T* target) : anchor_(target ? target->GetAnchor() : nullptr) {}  // NOLINT
  Handle(T& target) : anchor_(target.GetAnchor()) {}                      // NOLINT
  template <class U>
  requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) Handle(const Handle<U>& other)
      : anchor_(other.anchor_) {}  // NOLINT

  T* Get() const {
    Object* o = anchor_ ? anchor_->object : nullptr;
    return o ? static_cast<T*>(o) : nullptr;
  }
  Object* GetObjectPointer() const { return anchor_ ? anchor_->object : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when the handle was never set (as opposed to a destroyed target).
  bool IsUnset() const { return anchor_ == nullptr; }
  void Reset() { anchor_.reset(); }

  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

 private:
  template <class U>
  friend class Handle;
  std::shared_ptr<detail::Anchor> anchor_;
};

}  // namespace engine

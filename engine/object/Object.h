// Object: the identity shared by scene objects and components. Every object
// owns an anchor that weak handles point to; the anchor is cleared when the
// object is destroyed, so handles then read as none.
#pragma once

#include <memory>

namespace engine {

class Object;

namespace detail {
struct Anchor {
  Object* object = nullptr;
};
}  // namespace detail

class Object {
 public:
  Object() : anchor_(std::make_shared<detail::Anchor>(detail::Anchor{this})) {}
  // A copy is a new object with an identity of its own.
  Object(const Object&) : Object() {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() { anchor_->object = nullptr; }

  const std::shared_ptr<detail::Anchor>& GetAnchor() const { return anchor_; }

 private:
  std::shared_ptr<detail::Anchor> anchor_;
};

}  // namespace engine

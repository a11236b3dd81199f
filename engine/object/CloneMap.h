// CloneMap: the original-to-copy table of one deep copy, used to point the
// references inside a copied tree at the copy instead of the original.
#pragma once

#include <unordered_map>

#include "engine/object/Handle.h"

namespace engine {

class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }

  template <class T>
  void Remap(Handle<T>& handle) const {
    if (Object* copy = Find(handle.GetObjectPointer())) handle = Handle<T>(static_cast<T*>(copy));
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine

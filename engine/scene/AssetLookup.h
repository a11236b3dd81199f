// AssetLookup: the assets a scene or template file refers to, loaded before
// its objects are built. The scene manager fills one from the bundles; tests
// fill one by hand.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/object/FieldValue.h"

namespace engine {

class AssetLookup {
 public:
  virtual ~AssetLookup() = default;
  // The asset of that type, or none with the reason in `error`.
  virtual std::shared_ptr<const void> Find(const AssetRef& ref, std::type_index type,
                                           std::string& error) const = 0;
};

// A lookup over a fixed table, keyed by bundle, name and type.
class AssetTable : public AssetLookup {
 public:
  template <class T>
  void Add(const AssetRef& ref, std::shared_ptr<const T> asset) {
    assets_[{ref.bundle, ref.name, std::type_index(typeid(T))}] = std::move(asset);
  }
  void AddErased(const AssetRef& ref, std::type_index type, std::shared_ptr<const void> asset) {
    assets_[{ref.bundle, ref.name, type}] = std::move(asset);
  }
  std::shared_ptr<const void> Find(const AssetRef& ref, std::type_index type,
                                   std::string& error) const override;

 private:
  std::map<std::tuple<std::string, std::string, std::type_index>, std::shared_ptr<const void>>
      assets_;
};

}  // namespace engine

// Asset: something loaded from a bundle or the resources folder, known by
// its name and kind; the kinds derive from it. Immutable once made, so it
// can be built on a worker and handed to the main thread.
#pragma once

#include <string>
#include <utility>

#include "engine/assets/AssetKind.h"

namespace engine {

class Asset {
 public:
  virtual ~Asset() = default;

  AssetKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  // The entry path inside its bundle, or the file path under resources/.
  const std::string& Path() const { return path_; }

 protected:
  Asset(AssetKind kind, std::string name, std::string path)
      : kind_(kind), name_(std::move(name)), path_(std::move(path)) {}

 private:
  AssetKind kind_;
  std::string name_;
  std::string path_;
};

}  // namespace engine

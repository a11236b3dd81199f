// JsonAsset: a template or scene file as a parsed JSON document with its
// entry path; the scene module turns it into objects and checks its format.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"

namespace engine {

class JsonAsset : public Asset {
 public:
  // `kind` is Template or Scene.
  JsonAsset(AssetKind kind, std::string name, std::string path, nlohmann::json document)
      : Asset(kind, std::move(name), std::move(path)), document_(std::move(document)) {}

  const nlohmann::json& Document() const { return document_; }

 private:
  nlohmann::json document_;
};

}  // namespace engine

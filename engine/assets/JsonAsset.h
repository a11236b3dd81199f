// JsonAsset: a scene, template, controller or clip file as a parsed JSON
// document with its entry path; the scene and animation modules turn it into
// objects and check its format. The header only forward-declares the JSON
// type: whoever reads the document includes <nlohmann/json.hpp>.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

#include "engine/assets/Asset.h"

namespace engine {

class JsonAsset : public Asset {
 public:
  JsonAsset(AssetKind kind, std::string name, std::string path,
            std::shared_ptr<const nlohmann::json> document)
      : Asset(kind, std::move(name), std::move(path)), document_(std::move(document)) {}

  const nlohmann::json& Document() const { return *document_; }

 private:
  std::shared_ptr<const nlohmann::json> document_;
};

}  // namespace engine

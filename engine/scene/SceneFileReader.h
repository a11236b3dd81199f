// SceneFileReader: reads a scene or template file (JSON, the format described
// in SceneDescription.h) into a SceneDescription. It checks the file's shape
// and version; field names and types are checked when objects are built.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/scene/SceneDescription.h"

namespace engine {

class SceneFileReader {
 public:
  // False with the reason in `error`, which names `file` and where in it.
  static bool Read(const std::string& text, const std::string& file, SceneDescription& out,
                   std::string& error);
  // The same from a document already parsed (as bundles deliver them).
  static bool ReadDocument(const nlohmann::json& document, const std::string& file,
                           SceneDescription& out, std::string& error);
};

}  // namespace engine

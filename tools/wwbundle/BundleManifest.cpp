/*
 * Reads a bundle folder's manifest strictly: it opens the file, parses it, refuses unknown keys,
 * then checks the format number and the bundle name, stopping at the first fault with a reason
 * that begins with the file's path.
 */
#include "tools/wwbundle/BundleManifest.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/wwbundle/ContentKind.h"

namespace wwbundle {

bool BundleManifest::Read(const std::filesystem::path& folder, BundleManifest& out,
                          std::string& error) {
  const std::filesystem::path file = folder / kFileName;
  const std::string where = file.string() + ": ";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = where + "missing or unreadable (every bundle folder has one)";
    return false;
  }
  // With exceptions off, a syntax error gives a discarded value, which the next test turns into an
  // ordinary message.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = where + "not a JSON object";
    return false;
  }
  // A misspelt key such as "bundel" is reported by name here, before the lookup below could call
  // "bundle" absent.
  for (const auto& [key, value] : doc.items())
    if (key != "format" && key != "bundle") {
      error = where + "unknown key \"" + key + "\"";
      return false;
    }
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_number_integer() || format->get<int>() != kFormat) {
    error = where + "\"format\" must be " + std::to_string(kFormat);
    return false;
  }
  auto bundle = doc.find("bundle");
  if (bundle == doc.end() || !bundle->is_string()) {
    error = where + "no \"bundle\" file name";
    return false;
  }
  // Set before the name is checked, so after a false return `out` may hold a refused name.
  out.bundle = bundle->get<std::string>();
  // The name becomes a file in StreamingAssets, so it is one plain file name.
  std::string problem = PathProblem(out.bundle);
  if (problem.empty() && out.bundle.find('/') != std::string::npos)
    problem = "a folder in the name";
  if (!problem.empty()) {
    error = where + "bundle name \"" + out.bundle + "\": " + problem;
    return false;
  }
  return true;
}

}  // namespace wwbundle

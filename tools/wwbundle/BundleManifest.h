// BundleManifest: a bundle source folder's bundle.json, which names the
// bundle file the folder becomes: {"format": 1, "bundle": "commonsprites.hd"}.
#pragma once

#include <filesystem>
#include <string>

namespace wwbundle {

struct BundleManifest {
  static constexpr int kFormat = 1;
  static constexpr const char* kFileName = "bundle.json";

  std::string bundle;  // the bundle's file name, which is also its name in references

  // False with the reason in `error`, which names the file.
  static bool Read(const std::filesystem::path& folder, BundleManifest& out, std::string& error);
};

}  // namespace wwbundle

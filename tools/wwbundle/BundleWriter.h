// BundleWriter: writes a bundle file (a zip archive) that comes out the same
// byte for byte from the same entries: entries in the order given, one fixed
// timestamp and file mode, pictures and sounds stored, the rest deflated at
// the highest level. The file appears whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wwbundle {

struct BundleFileEntry {
  std::string path;
  std::vector<std::uint8_t> bytes;
  bool stored = false;
};

class BundleWriter {
 public:
  // False with the reason in `error`, which names `file`.
  static bool Write(const std::filesystem::path& file, const std::vector<BundleFileEntry>& entries,
                    std::string& error);
};

}  // namespace wwbundle

// Bundles: any file is refused with a reason or opened, and every entry it
// lists is read or refused, never over the cap.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/Bundle.h"

namespace {

constexpr std::uint64_t kCap = 1024 * 1024;  // small, so size checks are reached quickly

const std::string& ScratchPath() {
  static const std::string path = "/tmp/ww_fuzz_bundle_" + std::to_string(getpid()) + ".bundle";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = ScratchPath();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);

  std::string error;
  const auto bundle = engine::Bundle::Open(path, error, kCap);
  if (!bundle) {
    if (error.empty()) std::abort();  // a refusal must say why
  } else {
    bundle->ScenePaths();
    std::vector<std::uint8_t> bytes;
    for (const engine::Bundle::Entry& entry : bundle->Entries()) {
      bundle->Find(entry.name, entry.kind);
      if (bundle->Read(entry, bytes, error)) {
        if (bytes.size() > kCap) std::abort();
      } else if (error.empty()) {
        std::abort();
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}

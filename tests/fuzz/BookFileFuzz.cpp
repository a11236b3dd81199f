// Book files (.wwbook): any file is refused with a reason or opened, and an
// opened one reads out exactly its book's two bundles into the folder, never
// over the cap and never a file of any other name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/wwbundle/BookArchive.h"

namespace {

constexpr std::uint64_t kCap = 1024 * 1024;  // small, so size checks are reached quickly

const std::filesystem::path& Scratch() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("ww_fuzz_wwbook_" + std::to_string(getpid()));
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path& root = Scratch();
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root / "out");
  const fs::path file = root / "book.wwbook";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);

  std::string error;
  const auto book = wwbundle::BookArchive::Open(file, error, kCap);
  if (!book) {
    if (error.empty()) std::abort();  // a refusal must say why
  } else if (!book->ExtractBundles(root / "out", error)) {
    if (error.empty()) std::abort();
  } else {
    const auto names = wwbundle::BookArchive::BundleNames(book->Manifest().book);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const std::string name = entry.path().filename().string();
      if (entry.path() == file || entry.path() == root / "out") continue;
      if (entry.path().parent_path() != root / "out" || (name != names[0] && name != names[1]))
        std::abort();  // written outside the folder, or under another name
      if (fs::file_size(entry.path()) > kCap) std::abort();
    }
  }
  fs::remove_all(root, ec);
  return 0;
}

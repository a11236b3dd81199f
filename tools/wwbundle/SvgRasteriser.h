// SvgRasteriser: turns SVG art into PNG at the picture's own size by running
// rsvg-convert (Debian's librsvg2-bin) with an argument vector — never a
// shell — into a private temporary folder that goes when the rasteriser does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wwbundle {

class SvgRasteriser {
 public:
  static constexpr const char* kDefaultProgram = "rsvg-convert";

  // `program` is looked up on PATH unless it has a slash.
  explicit SvgRasteriser(std::string program = kDefaultProgram);
  ~SvgRasteriser();
  SvgRasteriser(const SvgRasteriser&) = delete;
  SvgRasteriser& operator=(const SvgRasteriser&) = delete;

  // The PNG bytes; false with the reason in `error`, which names `svg`.
  bool Rasterise(const std::filesystem::path& svg, std::vector<std::uint8_t>& png,
                 std::string& error);

 private:
  bool EnsureFolder(std::string& error);

  std::string program_;
  std::filesystem::path folder_;  // empty until the first picture
  int count_ = 0;
};

}  // namespace wwbundle

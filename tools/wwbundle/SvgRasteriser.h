// SvgRasteriser: turns SVG art into PNG at the picture's own size by running
// rsvg-convert (Debian's librsvg2-bin), then shrinks the file losslessly with
// optipng (same pixels, same bytes on every build), each with an argument
// vector — never a shell — in a private temporary folder that goes when the
// rasteriser does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wwbundle {

class SvgRasteriser {
 public:
  static constexpr const char* kDefaultProgram = "rsvg-convert";
  static constexpr const char* kOptimiser = "optipng";

  // `program` is looked up on PATH unless it has a slash; so is `optimiser`,
  // and an empty one leaves the PNG as rsvg-convert wrote it.
  explicit SvgRasteriser(std::string program = kDefaultProgram, std::string optimiser = kOptimiser);
  ~SvgRasteriser();
  SvgRasteriser(const SvgRasteriser&) = delete;
  SvgRasteriser& operator=(const SvgRasteriser&) = delete;

  // The PNG bytes; false with the reason in `error`, which names `svg`.
  bool Rasterise(const std::filesystem::path& svg, std::vector<std::uint8_t>& png,
                 std::string& error);

 private:
  bool EnsureFolder(std::string& error);
  // Runs `args` (the program first); false with what went wrong in `error`.
  bool Run(std::vector<std::string> args, const std::string& messages, const std::string& package,
           std::string& error) const;

  std::string program_;
  std::string optimiser_;
  std::filesystem::path folder_;  // empty until the first picture
  int count_ = 0;
};

}  // namespace wwbundle

// ImageCodec: pictures in and out — decode PNG and JPEG (the kinds a bundle
// holds) into a Texture, and write RGBA pixels as a PNG.
// Decoding refuses pictures larger than kMaxPixels, so a hostile file cannot
// make the game allocate gigabytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace engine {

class ImageCodec {
 public:
  static constexpr std::int64_t kMaxPixels = 8192LL * 8192LL;

  // None, with the reason in `error`, when the bytes are not a readable picture.
  static std::shared_ptr<Texture> Decode(const std::vector<std::uint8_t>& bytes,
                                         const std::string& name, std::string& error);
  static bool SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                      int height, std::string& error);
  // Frees what decoding left in the calling thread's storage (the image
  // library's error text); worker threads call it before they end.
  static void ReleaseThreadState();
};

}  // namespace engine

// Texture: decoded pixels (RGBA, 8 bits a channel, rows top to bottom) that
// sprites cut regions from. The pixels stay in memory so the greyscale look
// and screenshots are exact on every backend; backends upload them lazily.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Threading.h"

namespace engine {

class Texture {
 public:
  // `rgba` holds width * height * 4 bytes; none when the sizes disagree.
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name = {});
  // A one-colour texture (solid fills, the clear overlay).
  static std::shared_ptr<Texture> Solid(int width, int height, std::uint32_t rgba,
                                        std::string name = {});

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // Unique for the life of the process; backends key their uploads on it.
  std::uint64_t Id() const { return id_; }

  // The same picture in shades of grey, alpha kept; made once, on first use.
  std::shared_ptr<const Texture> Greyscale() const;

 private:
  Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::string name_;
  std::uint64_t id_;
  mutable std::once_flag greyOnce_;
  mutable std::shared_ptr<const Texture> grey_;
};

}  // namespace engine

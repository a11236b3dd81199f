#include "engine/render/Texture.h"

#include "engine/base/Threading.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : width_(width),
      height_(height),
      pixels_(std::move(rgba)),
      name_(std::move(name)),
      id_(nextTextureId++) {}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba,
                                             std::string name) {
  if (width <= 0 || height <= 0) return nullptr;
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return nullptr;
  return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(name)));
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, std::uint32_t rgba,
                                        std::string name) {
  if (width <= 0 || height <= 0) return nullptr;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(rgba >> 24);
    px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    px[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  return FromPixels(width, height, std::move(px), std::move(name));
}

std::shared_ptr<const Texture> Texture::Greyscale() const {
  std::call_once(greyOnce_, [this] {
    if (pixels_.empty()) return;
    std::vector<std::uint8_t> px = pixels_;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
      // Rec. 601 luma in integers, so every platform gets the same bytes.
      const unsigned y = (299u * px[i] + 587u * px[i + 1] + 114u * px[i + 2] + 500u) / 1000u;
      px[i] = px[i + 1] = px[i + 2] = static_cast<std::uint8_t>(y);
    }
    grey_ = FromPixels(width_, height_, std::move(px), name_ + " (grey)");
  });
  return grey_;
}

void Texture::ReleasePixels() const { std::vector<std::uint8_t>().swap(pixels_); }

}  // namespace engine

#include "engine/render/ImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {

// Reads width and height from a PNG header without decoding it, so an
// oversized picture is refused before any pixel memory is taken.
bool PngSize(const std::vector<std::uint8_t>& b, std::int64_t& w, std::int64_t& h) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 24 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
  auto be32 = [&](std::size_t at) {
    return (std::int64_t{b[at]} << 24) | (std::int64_t{b[at + 1]} << 16) |
           (std::int64_t{b[at + 2]} << 8) | std::int64_t{b[at + 3]};
  };
  w = be32(16);
  h = be32(20);
  return true;
}

}  // namespace

std::shared_ptr<Texture> ImageCodec::Decode(const std::vector<std::uint8_t>& bytes,
                                            const std::string& name, std::string& error) {
  if (bytes.empty()) {
    error = "empty picture file";
    return nullptr;
  }
  std::int64_t w = 0, h = 0;
  if (PngSize(bytes, w, h) && (w <= 0 || h <= 0 || w * h > kMaxPixels)) {
    error = "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) {
    error = std::string("not a readable picture: ") + IMG_GetError();
    return nullptr;
  }
  if (static_cast<std::int64_t>(loaded->w) * loaded->h > kMaxPixels) {
    SDL_FreeSurface(loaded);
    error = "picture too large";
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = SDL_GetError();
    return nullptr;
  }
  std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(
        px.data() + static_cast<std::size_t>(y) * rgba->w * 4,
        static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
        static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  const int width = rgba->w, height = rgba->h;
  SDL_FreeSurface(rgba);
  return Texture::FromPixels(width, height, std::move(px), name);
}

void ImageCodec::ReleaseThreadState() { SDL_TLSCleanup(); }

bool ImageCodec::SavePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                         int height, std::string& error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    error = "no pixels to write";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine

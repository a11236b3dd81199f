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

// True when whole chunks run from the signature to IEND. The image library's
// reader takes a short read for data, so a cut-off file would keep it reading
// nothing forever.
bool PngIsWhole(const std::vector<std::uint8_t>& b) {
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::uint32_t length = (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                                 (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
    if (length > 0x7FFFFFFFu || length > b.size() - at - 12) return false;
    if (std::memcmp(b.data() + at + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return false;
}

}  // namespace

std::shared_ptr<Texture> ImageCodec::Decode(const std::vector<std::uint8_t>& bytes,
                                            const std::string& name, std::string& error) {
  if (bytes.empty()) {
    error = "empty picture file";
    return nullptr;
  }
  std::int64_t w = 0, h = 0;
  // Divided, not multiplied: two 32-bit sides overflow a 64-bit product.
  if (PngSize(bytes, w, h) && (w <= 0 || h <= 0 || w > kMaxPixels / h)) {
    error = "picture too large (" + std::to_string(w) + " x " + std::to_string(h) + ")";
    return nullptr;
  }
  // Only the kinds a bundle holds (.png, .jpg): the image library's other
  // readers (SVG, TGA, XCF...) would parse any bytes that look like theirs.
  const bool png = bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
  const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  if (!png && !jpeg) {
    error = "not a PNG or JPEG picture";
    return nullptr;
  }
  if (png && !PngIsWhole(bytes)) {
    error = "not a readable picture: the PNG file is cut short or damaged";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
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

/*
 * Makes textures from given bytes, from one colour or as an empty render target, and manages their
 * pixels afterwards. FromPixels checks the byte count against the size; Solid and Greyscale go
 * through it and can attach a way to make the pixels again. That way is what lets ReleasePixels
 * free the memory and RestorePixels fill it again.
 */
#include "engine/render/Texture.h"

#include "engine/base/Threading.h"

namespace engine {

namespace {
// Atomic, so textures made on different threads still get different ids.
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
  // Widened before multiplying, so a large width times height does not overflow int.
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    return nullptr;
  return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba), std::move(name)));
}

namespace {
// Red is the top byte of `rgba` and alpha the lowest: 0xFF800040 becomes the bytes FF, 80, 00, 40.
std::vector<std::uint8_t> SolidPixels(int width, int height, std::uint32_t rgba) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<std::uint8_t>(rgba >> 24);
    px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
    px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
    px[i + 3] = static_cast<std::uint8_t>(rgba);
  }
  return px;
}
}  // namespace

std::shared_ptr<Texture> Texture::Solid(int width, int height, std::uint32_t rgba,
                                        std::string name) {
  // Checked before SolidPixels runs, since a negative size would turn into a huge allocation
  // there.
  if (width <= 0 || height <= 0) return nullptr;
  auto texture = FromPixels(width, height, SolidPixels(width, height, rgba), std::move(name));
  if (texture)
    texture->SetRestore([width, height, rgba](std::vector<std::uint8_t>& out) {
      out = SolidPixels(width, height, rgba);
      return true;
    });
  return texture;
}

namespace {
// Adding 500 rounds to nearest: pure red (255, 0, 0) gives 76745 / 1000 = 76, and white stays 255.
void MakeGrey(std::vector<std::uint8_t>& px) {
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    // Rec. 601 luma in integers, so every platform gets the same bytes.
    const unsigned y = (299u * px[i] + 587u * px[i + 1] + 114u * px[i + 2] + 500u) / 1000u;
    px[i] = px[i + 1] = px[i + 2] = static_cast<std::uint8_t>(y);
  }
}
}  // namespace

std::shared_ptr<Texture> Texture::Target(int width, int height, std::string name) {
  if (width <= 0 || height <= 0) return nullptr;
  // Built directly, because FromPixels turns down an empty pixel list.
  auto texture = std::shared_ptr<Texture>(new Texture(width, height, {}, std::move(name)));
  texture->target_ = true;
  return texture;
}

std::shared_ptr<const Texture> Texture::Greyscale() const {
  // Callers on other threads wait here until the first has finished. Finding no pixels uses up the
  // single run too, so the answer then stays null.
  std::call_once(greyOnce_, [this] {
    if (pixels_.empty()) return;
    std::vector<std::uint8_t> px = pixels_;
    MakeGrey(px);
    grey_ = FromPixels(width_, height_, std::move(px), name_ + " (grey)");
    // Made again from this picture's own way back, if it has one.
    if (restore_)
      grey_->SetRestore([restore = restore_](std::vector<std::uint8_t>& rgba) {
        if (!restore(rgba)) return false;
        MakeGrey(rgba);
        return true;
      });
  });
  return grey_;
}

// Restores into a local first: a failure or a picture of another size leaves `pixels_` empty.
bool Texture::RestorePixels() const {
  if (!pixels_.empty()) return true;
  if (!restore_) return false;
  std::vector<std::uint8_t> px;
  if (!restore_(px) || px.size() != static_cast<std::size_t>(width_) * height_ * 4) return false;
  pixels_ = std::move(px);
  return true;
}

// Swapping with an empty vector gives the memory back; clear() would keep the capacity.
void Texture::ReleasePixels() const {
  // Pixels that cannot be made again stay: a lost renderer needs them.
  if (restore_) std::vector<std::uint8_t>().swap(pixels_);
}

}  // namespace engine

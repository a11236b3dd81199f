// Texture: decoded pixels (RGBA, 8 bits a channel, rows top to bottom) that
// sprites cut regions from. Backends upload them lazily and then let the
// pixels go where they can be made again (Restore: from the bundle, the
// font, the colour), since the renderer keeps its own copy; a renderer that
// loses its pictures (a device reset) makes them again from there. The grey
// copy is made from them when an image first asks for it. A render target
// has no pixels at all: the renderer draws into it.
#pragma once

#include <cstdint>
#include <functional>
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
  // A picture the renderer draws into (RenderDevice::DrawToTarget); none for
  // a size of nothing.
  static std::shared_ptr<Texture> Target(int width, int height, std::string name = {});

  // Makes the pixels again; false when it cannot (the file is gone).
  using Restore = std::function<bool(std::vector<std::uint8_t>& rgba)>;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  // Empty once released (see ReleasePixels).
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  bool HasPixels() const { return !pixels_.empty(); }
  // Unique for the life of the process; backends key their uploads on it.
  std::uint64_t Id() const { return id_; }

  // The same picture in shades of grey, alpha kept; made once, on first use.
  // None when the pixels were released before it was first asked for.
  std::shared_ptr<const Texture> Greyscale() const;

  bool IsTarget() const { return target_; }

  // How the pixels are made again once released (called on the main
  // thread); set by whoever makes the texture, before it is handed on.
  void SetRestore(Restore restore) const { restore_ = std::move(restore); }
  bool CanRestore() const { return static_cast<bool>(restore_); }
  // Main thread. Makes the released pixels again; true when there are pixels.
  bool RestorePixels() const;

  // Main thread. A backend that has uploaded the texture frees its pixels
  // here, if they can be restored; the size, name and id stay.
  void ReleasePixels() const;

 private:
  Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name);

  int width_;
  int height_;
  // Mutable: releasing them changes no picture, only where its copy lives.
  mutable std::vector<std::uint8_t> pixels_;
  std::string name_;
  std::uint64_t id_;
  bool target_ = false;
  mutable Restore restore_;
  mutable std::once_flag greyOnce_;
  mutable std::shared_ptr<const Texture> grey_;
};

}  // namespace engine

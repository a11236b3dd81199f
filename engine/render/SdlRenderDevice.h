// SdlRenderDevice: a RenderDevice on an SDL renderer — accelerated for the
// window, software for headless runs. Textures are uploaded on first use and
// dropped once nothing holds them any more; a texture whose pixels are gone
// and cannot be restored is not drawn. Render targets are SDL target textures.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/RenderDevice.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_Window;

namespace engine {

class SdlRenderDevice : public RenderDevice {
 public:
  // Release: a texture's pixels are freed once uploaded (Texture::ReleasePixels),
  // for the one device a game draws with; another device could not upload
  // that texture again. Keep leaves them, for devices made beside another.
  enum class AfterUpload { Keep, Release };

  // Kept: a picture drawn upright at another size than its own is scaled
  // once, and that copy is drawn while the size stays. SDL's software
  // renderer otherwise scales every such copy into two scratch pictures,
  // most of a frame's cost; with linear scaling both give the same pixels.
  enum class ScaledCopies { EachDraw, Kept };

  // Borrows `renderer`; the backend that made it destroys it after this.
  // With `window`, `renderer` is a software one drawing in that window's own
  // pixels: they stay between frames, and a region is shown by itself.
  explicit SdlRenderDevice(SDL_Renderer* renderer, AfterUpload afterUpload = AfterUpload::Keep,
                           ScaledCopies scaledCopies = ScaledCopies::EachDraw,
                           SDL_Window* window = nullptr);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  void OutputSize(int& width, int& height) const override;
  void Clear(Color color) override;
  void Draw(const DrawList& list) override;
  void Present() override;
  bool KeepsPicture() const override { return window_ != nullptr; }
  void DrawRegion(const DrawList& list, const std::vector<RectF>& region) override;
  void PresentRegion(const std::vector<RectF>& region) override;
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  bool DrawToTarget(const std::shared_ptr<const Texture>& target, const DrawList& list) override;
  bool HasTargets() const override;
  void PicturesLost(Loss loss) override;

  Uploads Uploaded() const override { return uploaded_; }

  std::size_t CachedTextureCount() const { return cache_.size(); }
  std::size_t ScaledCopyCount() const { return scaled_.size(); }

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    std::weak_ptr<const Texture> source;
    bool target = false;
    bool opaque = false;  // every texel's alpha is full
  };
  // One picture's part at one size.
  struct ScaledKey {
    std::uint64_t texture = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the part, texels
    int width = 0, height = 0;       // the size drawn, pixels
    int flip = 0;                    // SDL_RendererFlip
    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
  };
  struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const;
  };
  struct Scaled {
    SDL_Texture* texture = nullptr;
    std::uint64_t lastDrawn = 0;  // the Draw that last used it
  };
  SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
  // Draws the list, inside `region` only when there is one.
  void DrawWithin(const DrawList& list, std::vector<SDL_Vertex>& converted, const SDL_Rect* region);
  // The part `src` of `texture` scaled to `width` x `height` and mirrored by
  // `flip`; none when it cannot be made (then the copy is scaled as it is drawn).
  SDL_Texture* ScaledCopy(std::uint64_t id, SDL_Texture* texture, const SDL_Rect& src, int width,
                          int height, int flip);
  void DropUnused();

  SDL_Renderer* renderer_;
  AfterUpload afterUpload_;
  ScaledCopies scaledCopies_;
  SDL_Window* window_;
  std::vector<SDL_Rect> region_;  // what DrawRegion draws in; empty: everything
  std::unordered_map<std::uint64_t, Cached> cache_;
  std::unordered_map<ScaledKey, Scaled, ScaledKeyHash> scaled_;
  std::uint64_t draws_ = 0;
  std::shared_ptr<const Texture> white_;  // solid commands draw with it
  std::vector<int> indices_;              // reused every frame
  std::vector<SDL_Vertex> pieces_;        // the textured triangles, cut small
  Uploads uploaded_;
};

}  // namespace engine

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

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

class SdlRenderDevice : public RenderDevice {
 public:
  // Release: a texture's pixels are freed once uploaded (Texture::ReleasePixels),
  // for the one device a game draws with; another device could not upload
  // that texture again. Keep leaves them, for devices made beside another.
  enum class AfterUpload { Keep, Release };

  // Borrows `renderer`; the backend that made it destroys it after this.
  explicit SdlRenderDevice(SDL_Renderer* renderer, AfterUpload afterUpload = AfterUpload::Keep);
  ~SdlRenderDevice() override;
  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  void OutputSize(int& width, int& height) const override;
  void Clear(Color color) override;
  void Draw(const DrawList& list) override;
  void Present() override;
  bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) override;
  bool DrawToTarget(const std::shared_ptr<const Texture>& target, const DrawList& list) override;
  bool HasTargets() const override;
  void PicturesLost(Loss loss) override;

  Uploads Uploaded() const override { return uploaded_; }

  std::size_t CachedTextureCount() const { return cache_.size(); }

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    std::weak_ptr<const Texture> source;
    bool target = false;
  };
  SDL_Texture* Upload(const std::shared_ptr<const Texture>& texture);
  void DropUnused();
  void StartQuadsAtTheTopLeft(const std::vector<SDL_Vertex>& vertices);

  SDL_Renderer* renderer_;
  AfterUpload afterUpload_;
  std::unordered_map<std::uint64_t, Cached> cache_;
  std::shared_ptr<const Texture> white_;  // solid commands draw with it
  std::vector<int> indices_;              // reused every frame
  std::vector<SDL_Vertex> pieces_;        // the textured triangles, cut small
  Uploads uploaded_;
};

}  // namespace engine

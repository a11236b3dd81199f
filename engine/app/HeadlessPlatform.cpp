/*
 * Builds surface, software renderer and device in turn, each needing the one before; the first
 * failure ends the constructor without throwing and leaves the device null, so only Device()
 * throws.
 */
#include "engine/app/HeadlessPlatform.h"

#include <SDL.h>

#include <stdexcept>

#include "engine/render/SdlRenderDevice.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface_) return;
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) return;
  // The game's one device: pictures live in the renderer once drawn.
  device_ = std::make_unique<SdlRenderDevice>(renderer_, SdlRenderDevice::AfterUpload::Release);
}

HeadlessPlatform::~HeadlessPlatform() {
  // Reverse order of making: the device uses the renderer, which draws into the surface.
  device_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

RenderDevice& HeadlessPlatform::Device() {
  if (!device_) throw std::runtime_error("the off-screen surface could not be made");
  return *device_;
}

bool HeadlessPlatform::OpenUrl(const std::string& url) {
  openedUrls_.push_back(url);
  // Reports success though nothing opens, so a caller never sees a failure here.
  return true;
}

}  // namespace engine

// HeadlessPlatform: no window, no screen — the SDL software renderer draws
// into an off-screen surface of a fixed size, so screenshots are the same
// pixels on every machine. Events come only from what the caller feeds Input.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Platform.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlRenderDevice;

class HeadlessPlatform : public Platform {
 public:
  HeadlessPlatform(int width = 1920, int height = 1080);
  ~HeadlessPlatform() override;
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // False when the surface could not be made (out of memory).
  bool IsReady() const { return device_ != nullptr; }

  bool IsHeadless() const override { return true; }
  void PumpEvents(Input&, bool&) override {}
  RenderDevice& Device() override;
  void SetFullscreen(bool fullscreen) override { fullscreen_ = fullscreen; }
  bool IsFullscreen() const override { return fullscreen_; }
  // Headless runs never start a browser; the address is kept for tests.
  bool OpenUrl(const std::string& url) override;
  void WaitForEvents(double) override {}

  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderDevice> device_;
  bool fullscreen_ = false;
  std::vector<std::string> openedUrls_;
};

}  // namespace engine

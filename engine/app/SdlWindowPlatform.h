// SdlWindowPlatform: the player's window — resizable, optionally fullscreen
// (F11 toggles), high-density aware, vsync'd; mouse and touch become the one
// pointer; closing the window quits. Needs a display (or Xvfb).
#pragma once

#include <memory>
#include <string>

#include "engine/app/Platform.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class SdlRenderDevice;

struct WindowOptions {
  std::string title = "WordWorks";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
};

class SdlWindowPlatform : public Platform {
 public:
  // Opens the window; on failure `error` says why and IsReady() is false.
  SdlWindowPlatform(const WindowOptions& options, std::string& error);
  ~SdlWindowPlatform() override;
  SdlWindowPlatform(const SdlWindowPlatform&) = delete;
  SdlWindowPlatform& operator=(const SdlWindowPlatform&) = delete;

  bool IsReady() const { return device_ != nullptr; }

  bool IsHeadless() const override { return false; }
  void PumpEvents(Input& input, bool& quit) override;
  RenderDevice& Device() override;
  void SetFullscreen(bool fullscreen) override;
  bool IsFullscreen() const override { return fullscreen_; }
  bool OpenUrl(const std::string& url) override;
  void WaitForEvents(double timeout) override;
  bool TakeRedrawRequest() override;

 private:
  // Window coordinates to drawable pixels (they differ on high-density screens).
  void ToPixels(float& x, float& y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderDevice> device_;
  bool fullscreen_ = false;
  // The size to return to when fullscreen ends.
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  bool videoStarted_ = false;
  long long activeFinger_ = -1;
  bool redrawRequested_ = true;
};

}  // namespace engine

// SdlWindowPlatform: the player's window — resizable, optionally fullscreen
// (F11 toggles), high-density aware, vsync'd; mouse and touch become the one
// pointer; closing the window quits, except in kiosk mode. Needs a display (or Xvfb).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/Platform.h"
#include "engine/base/Threading.h"
#include "engine/input/Input.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {

class SdlRenderDevice;

struct WindowOptions {
  std::string title = "WordWorks";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  // Full screen for good: no key (Escape, the back key, F11) and no close
  // request (Alt+F4, the window manager) ends the game or leaves full screen.
  bool kiosk = false;
  // A PNG for the window's icon; empty or unreadable: the system's default.
  std::string iconFile;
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
  // Posts an event of the window's own, at most one at a time.
  void WakeUp() override;
  bool TakeRedrawRequest() override;

 private:
  // The key the game sees for an SDL key code (kiosk mode hides the ways out).
  Key KeyOf(int code) const;
  // Window coordinates to drawable pixels (they differ on high-density screens).
  void ToPixels(float& x, float& y) const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderDevice> device_;
  bool fullscreen_ = false;
  bool kiosk_ = false;
  // The size to return to when fullscreen ends.
  int windowedWidth_ = 0;
  int windowedHeight_ = 0;
  bool videoStarted_ = false;
  long long activeFinger_ = -1;
  bool redrawRequested_ = true;
  std::uint32_t wakeEvent_ = 0;  // 0: SDL had no event type left to give
  std::atomic<bool> wakePosted_{false};
};

}  // namespace engine

// Platform: what the application needs from the machine it runs on — events
// into Input, a RenderDevice to draw with, fullscreen, the system browser.
// Two backends fill it: SdlWindowPlatform (a real window, mouse and touch)
// and HeadlessPlatform (an off-screen surface for tests and benchmarks).
#pragma once

#include <string>

namespace engine {

class Input;
class RenderDevice;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual bool IsHeadless() const = 0;
  // Feeds the events that arrived since the last call into `input`; sets
  // `quit` when the player closed the window.
  virtual void PumpEvents(Input& input, bool& quit) = 0;
  virtual RenderDevice& Device() = 0;
  virtual void SetFullscreen(bool fullscreen) = 0;
  virtual bool IsFullscreen() const = 0;
  // Opens a web address in the system browser; false when that failed.
  virtual bool OpenUrl(const std::string& url) = 0;
  // Lets an idle window sleep until an event or the timeout (seconds).
  virtual void WaitForEvents(double timeout) = 0;
  // Any thread: ends the WaitForEvents under way, or the next one, at once.
  virtual void WakeUp() {}
  // True once after the shown picture was lost (the window uncovered,
  // resized, shown again): the next frame is drawn even if nothing changed.
  virtual bool TakeRedrawRequest() { return false; }
};

}  // namespace engine

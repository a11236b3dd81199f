// RenderDevice: what draws a frame — clear, draw a list of textured
// triangles, show it, draw into a render target, and read the pixels back
// for screenshots. The SDL backend (SdlRenderDevice) serves both the window
// and the headless off-screen surface, so both draw the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  // The drawable size in pixels (may differ from the window size on
  // high-density screens).
  virtual void OutputSize(int& width, int& height) const = 0;
  virtual void Clear(Color color) = 0;
  virtual void Draw(const DrawList& list) = 0;
  virtual void Present() = 0;
  // Whether the picture last shown stays to be drawn over, so that a frame
  // may draw and show only the region that changed (screen pixels).
  virtual bool KeepsPicture() const { return false; }
  virtual void DrawRegion(const DrawList& list, const std::vector<RectF>& /*region*/) {
    Draw(list);
  }
  virtual void PresentRegion(const std::vector<RectF>& /*region*/) { Present(); }
  // The pixels of what was drawn since the last Clear: RGBA rows, top first.
  virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

  // Draws `list` into `target` (a Texture::Target), cleared to black first,
  // instead of the screen; later lists may show it like any picture. False
  // where the renderer has no render targets.
  virtual bool DrawToTarget(const std::shared_ptr<const Texture>&, const DrawList&) {
    return false;
  }
  virtual bool HasTargets() const { return false; }

  // The renderer lost its pictures: on a device reset all of them, on a
  // targets reset what was drawn into targets. Pictures are uploaded again
  // when next drawn (their pixels restored where they had been let go); a
  // lost target is not drawn until it is drawn into again.
  enum class Loss { Targets, Everything };
  virtual void PicturesLost(Loss) {}

  // Pictures uploaded so far and their bytes, for the frame-time log.
  struct Uploads {
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
  };
  virtual Uploads Uploaded() const { return {}; }
};

}  // namespace engine

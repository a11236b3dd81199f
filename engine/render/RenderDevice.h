// RenderDevice: what draws a frame — clear, draw a list of textured
// triangles, show it, and read the pixels back for screenshots. The SDL
// backend (SdlRenderDevice) serves both the window and the headless
// off-screen surface, so both draw the same pixels.
#pragma once

#include <cstdint>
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
};

}  // namespace engine

// DrawList: one frame's drawing as textured triangles in screen pixels
// (origin top left, y down), in the order they are drawn. Built by the
// sprite and canvas drawers from the scene, consumed by a RenderDevice.
// A command without a texture is a solid colour.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/render/Texture.h"

namespace engine {

struct RectF {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(Vector2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  RectF Intersect(const RectF& o) const;
  friend bool operator==(const RectF&, const RectF&) = default;
};

struct DrawVertex {
  Vector2 position;  // screen pixels
  Vector2 uv;        // 0..1 over the whole texture
  Color color;
};

struct DrawCommand {
  std::shared_ptr<const Texture> texture;  // none: solid colour
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  std::optional<RectF> clip;  // screen pixels
};

class DrawList {
 public:
  void Clear();

  // A quad from four corners in drawing order top left, top right, bottom
  // right, bottom left, with the matching texture coordinates.
  void AddQuad(const std::shared_ptr<const Texture>& texture, const Vector2 corners[4],
               const Vector2 uvs[4], Color color);
  // A screen rectangle of one colour.
  void AddRect(const RectF& rect, Color color);
  // Triangles: `indices` index into `vertices`, three per triangle.
  void AddTriangles(const std::shared_ptr<const Texture>& texture,
                    const std::vector<DrawVertex>& vertices,
                    const std::vector<std::uint32_t>& indices);

  // Everything added until the matching PopClip is cut to the rectangle
  // (intersected with any clip already in force).
  void PushClip(const RectF& rect);
  void PopClip();

  // Draws exactly what `other` draws: the same triangles, colours, textures
  // and clips in the same order (a frame that needs no redraw).
  bool SameAs(const DrawList& other) const;
  // Where on screen this list's picture may differ from `before`'s: whole
  // pixel rectangles covering every command that differs, at its old and its
  // new place, merged into at most `most` rectangles (empty: the same
  // picture). Commands alike at the start and the end are passed over, and a
  // changed stretch of equal length is compared command by command.
  std::vector<RectF> ChangedRegion(const DrawList& before, std::size_t most = 12) const;
  // The whole pixels command `i` may touch, inside its clip; empty when none.
  RectF Bounds(std::size_t i) const;

  const std::vector<DrawVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const std::vector<DrawCommand>& Commands() const { return commands_; }

 private:
  // Starts a new command unless the last one has the same texture and clip.
  DrawCommand& CommandFor(const std::shared_ptr<const Texture>& texture);
  // The same texture, clip and triangles as `other`'s command `j`.
  bool SameCommand(std::size_t i, const DrawList& other, std::size_t j) const;

  std::vector<DrawVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<DrawCommand> commands_;
  std::vector<RectF> clips_;
};

}  // namespace engine

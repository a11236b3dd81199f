#include "engine/render/DrawList.h"

#include <algorithm>
#include <cstring>

namespace engine {

RectF RectF::Intersect(const RectF& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool DrawList::SameAs(const DrawList& other) const {
  static_assert(sizeof(DrawVertex) == 8 * sizeof(float), "vertices compare as plain floats");
  if (vertices_.size() != other.vertices_.size() || indices_.size() != other.indices_.size() ||
      commands_.size() != other.commands_.size())
    return false;
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand& a = commands_[i];
    const DrawCommand& b = other.commands_[i];
    // By id, not address: a new texture may reuse a freed one's memory.
    const std::uint64_t idA = a.texture ? a.texture->Id() : 0;
    const std::uint64_t idB = b.texture ? b.texture->Id() : 0;
    if (idA != idB || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount ||
        a.clip != b.clip)
      return false;
  }
  // Whole arrays at a time: the words compare far faster than a hash of bytes.
  if (vertices_.empty() && indices_.empty()) return true;
  return std::memcmp(vertices_.data(), other.vertices_.data(),
                     vertices_.size() * sizeof(DrawVertex)) == 0 &&
         (indices_.empty() || std::memcmp(indices_.data(), other.indices_.data(),
                                          indices_.size() * sizeof(std::uint32_t)) == 0);
}

void DrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clips_.clear();
}

DrawCommand& DrawList::CommandFor(const std::shared_ptr<const Texture>& texture) {
  std::optional<RectF> clip;
  if (!clips_.empty()) clip = clips_.back();
  if (commands_.empty() || commands_.back().texture != texture || commands_.back().clip != clip) {
    DrawCommand c;
    c.texture = texture;
    c.firstIndex = static_cast<std::uint32_t>(indices_.size());
    c.clip = clip;
    commands_.push_back(std::move(c));
  }
  return commands_.back();
}

void DrawList::AddQuad(const std::shared_ptr<const Texture>& texture, const Vector2 corners[4],
                       const Vector2 uvs[4], Color color) {
  DrawCommand& cmd = CommandFor(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i) vertices_.push_back({corners[i], uvs[i], color});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
  cmd.indexCount += 6;
}

void DrawList::AddRect(const RectF& r, Color color) {
  const Vector2 corners[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  AddQuad(nullptr, corners, uvs, color);
}

void DrawList::AddTriangles(const std::shared_ptr<const Texture>& texture,
                            const std::vector<DrawVertex>& vertices,
                            const std::vector<std::uint32_t>& indices) {
  if (indices.empty() || indices.size() % 3 != 0) return;
  for (std::uint32_t i : indices)
    if (i >= vertices.size()) return;  // a broken mesh is dropped whole, never half drawn
  DrawCommand& cmd = CommandFor(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (std::uint32_t i : indices) indices_.push_back(base + i);
  cmd.indexCount = static_cast<std::uint32_t>(indices_.size()) - cmd.firstIndex;
}

void DrawList::PushClip(const RectF& rect) {
  clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
}

void DrawList::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace engine

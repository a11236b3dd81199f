/*
 * Records a frame's quads and meshes into shared vertex and index arrays, and compares two such
 * recordings to find what has to be redrawn. Each add call first gets the command to extend, which
 * depends on the texture and the innermost clip, then appends its geometry at the end of the
 * arrays. A command's indices are therefore one contiguous run, and the last command reaches to
 * the end of the index array. Comparison works on finished lists: a quick whole-list test, or a
 * search for the differing commands whose pixel bounds are merged into a few rectangles.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace engine {

// Rectangles that do not meet give a zero size, never a negative one: x spans 0 to 10 and 20 to 25
// give x0 = 20, x1 = 10 and so width 0.
RectF RectF::Intersect(const RectF& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool DrawList::SameAs(const DrawList& other) const {
  // Padding bytes would hold arbitrary values and make equal vertices compare as different.
  // Comparing bytes also tells 0.0 from -0.0, which costs at most a needless redraw.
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

// Follows the indices to the vertices instead of comparing index values, so a command still
// matches when geometry added earlier in the list has shifted its place in the arrays.
bool DrawList::SameCommand(std::size_t i, const DrawList& other, std::size_t j) const {
  const DrawCommand& a = commands_[i];
  const DrawCommand& b = other.commands_[j];
  const std::uint64_t idA = a.texture ? a.texture->Id() : 0;
  const std::uint64_t idB = b.texture ? b.texture->Id() : 0;
  if (idA != idB || a.indexCount != b.indexCount || a.clip != b.clip) return false;
  for (std::uint32_t k = 0; k < a.indexCount; ++k) {
    const DrawVertex& va = vertices_[indices_[a.firstIndex + k]];
    const DrawVertex& vb = other.vertices_[other.indices_[b.firstIndex + k]];
    if (std::memcmp(&va, &vb, sizeof(DrawVertex)) != 0) return false;
  }
  return true;
}

RectF DrawList::Bounds(std::size_t i) const {
  const DrawCommand& c = commands_[i];
  if (c.indexCount == 0) return {};
  // Starts inside out, so the first vertex sets all four edges.
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
  for (std::uint32_t k = 0; k < c.indexCount; ++k) {
    const Vector2& p = vertices_[indices_[c.firstIndex + k]].position;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  // Whole pixels and one more around: the renderer truncates, and a scaled
  // picture's filter reaches a pixel beyond its edge.
  x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1;
  // An x range of 10.2 to 19.5 becomes 9 to 21, a width of 12.
  x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
  RectF r{x0, y0, x1 - x0, y1 - y0};
  if (c.clip) {
    const RectF& k = *c.clip;
    // The clip is rounded outward too, but gets no extra pixel. A command wholly outside it ends
    // up with a zero width or height, which ChangedRegion drops.
    const float cx0 = std::floor(k.x), cy0 = std::floor(k.y);
    r = r.Intersect({cx0, cy0, std::ceil(k.x + k.width) - cx0, std::ceil(k.y + k.height) - cy0});
  }
  return r;
}

namespace {

float Area(const RectF& r) { return r.width * r.height; }

// The bounding box of both, so it may cover pixels that lie in neither.
RectF Union(const RectF& a, const RectF& b) {
  const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const float x1 = std::max(a.x + a.width, b.x + b.width);
  const float y1 = std::max(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Touching edges count as overlapping, so adjacent rectangles can be merged.
bool Overlap(const RectF& a, const RectF& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height &&
         b.y <= a.y + a.height;
}

}  // namespace

// Trims the commands alike at both ends, collects the bounds of the differing ones from both
// lists, then merges the rectangles. With A B C before and A X B C now, head is 1 and tail is 2,
// so X alone is redrawn.
std::vector<RectF> DrawList::ChangedRegion(const DrawList& before, std::size_t most) const {
  const std::size_t n = commands_.size(), m = before.commands_.size();
  std::size_t head = 0;
  while (head < n && head < m && SameCommand(head, before, head)) ++head;
  std::size_t tail = 0;
  // Stopping at head keeps a command from being counted in both runs when one list is a shortened
  // copy of the other.
  while (tail < n - head && tail < m - head && SameCommand(n - 1 - tail, before, m - 1 - tail))
    ++tail;
  std::vector<RectF> rects;
  const auto add = [&rects](const RectF& r) {
    if (r.width > 0 && r.height > 0) rects.push_back(r);
  };
  // A pixel no differing command touches sees the same commands in the same
  // order in both lists, so it keeps its colour.
  if (n - head - tail == m - head - tail) {
    for (std::size_t i = head; i < n - tail; ++i) {
      // Both stretches start at head and have equal length, so the same index pairs old with new.
      if (SameCommand(i, before, i)) continue;
      add(Bounds(i));
      add(before.Bounds(i));
    }
  } else {
    // With unequal lengths there is no pairing, so both stretches are added whole.
    for (std::size_t i = head; i < n - tail; ++i) add(Bounds(i));
    for (std::size_t i = head; i < m - tail; ++i) add(before.Bounds(i));
  }
  // Rectangles whose union covers little more than they do become one (two
  // belts' strips crossed by robots stay two); then the two whose union adds
  // the least area, until few enough are left. Overlaps are drawn twice, alike.
  const auto worthMerging = [](const RectF& a, const RectF& b) {
    // Two 10 x 10 squares shifted by 5 have a union of 150, within 1.25 * 200, and merge. Crossed
    // strips of 100 x 10 and 10 x 100 would need 10000 against 2500 and stay apart.
    return Overlap(a, b) && Area(Union(a, b)) <= 1.25f * (Area(a) + Area(b));
  };
  // The search restarts after each merge, because the grown rectangle may now qualify with one
  // already passed. Each merge removes a rectangle, so it ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (worthMerging(rects[i], rects[j])) {
          rects[i] = Union(rects[i], rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
  }
  // A limit of 0 acts as 1, since a single rectangle has no partner to merge with.
  while (rects.size() > std::max<std::size_t>(most, 1)) {
    std::size_t bi = 0, bj = 1;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        // Negative when the two overlap enough, so such pairs go first.
        const float growth = Area(Union(rects[i], rects[j])) - Area(rects[i]) - Area(rects[j]);
        if (growth < best) best = growth, bi = i, bj = j;
      }
    rects[bi] = Union(rects[bi], rects[bj]);
    // bj is always greater than bi, so erasing it leaves the merged rectangle in place.
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  return rects;
}

// Clips go as well, so an unmatched PushClip cannot cut the next frame. The vectors keep their
// capacity for reuse.
void DrawList::Clear() {
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  clips_.clear();
}

// Must be called before the caller appends indices, because a new command takes the current end of
// the array as its start. Only the last command is ever extended: joining an earlier one with the
// same texture would change the drawing order.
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
  // Two triangles share the diagonal from corner 0 to corner 2; with base 8 the indices are 8, 9,
  // 10, 8, 10, 11.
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
  // All checks come before CommandFor, so a rejected mesh leaves no empty command behind.
  if (indices.empty() || indices.size() % 3 != 0) return;
  for (std::uint32_t i : indices)
    if (i >= vertices.size()) return;  // a broken mesh is dropped whole, never half drawn
  DrawCommand& cmd = CommandFor(texture);
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  for (std::uint32_t i : indices) indices_.push_back(base + i);
  // The command runs to the end of the index array, so its count follows from the total, including
  // what it held before.
  cmd.indexCount = static_cast<std::uint32_t>(indices_.size()) - cmd.firstIndex;
}

void DrawList::PushClip(const RectF& rect) {
  // Each entry is already cut by those below it, so CommandFor needs only the top one and PopClip
  // restores the outer clip unchanged.
  clips_.push_back(clips_.empty() ? rect : clips_.back().Intersect(rect));
}

void DrawList::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

}  // namespace engine

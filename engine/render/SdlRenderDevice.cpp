#include "engine/render/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// SDL's software renderer maps a texture wrongly across a big triangle (a
// popup panel comes out shifted by half its width) and reads past the
// picture: big textured triangles are cut into pieces no longer than this.
constexpr float kMaxTriangleEdge = 256;

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  // The sum is computed as int, so two bytes cannot overflow, and the added 1 rounds halves up: 10
  // and 13 give 12.
  auto mid = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
          {mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b),
           mid(a.color.a, b.color.a)},
          {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

float Edge(const SDL_Vertex& a, const SDL_Vertex& b) {
  // The larger of the two axis distances, not the true length. When all three edges are within the
  // limit, the triangle's bounding box is too, in width and in height.
  return std::max(std::fabs(a.position.x - b.position.x), std::fabs(a.position.y - b.position.y));
}

// Appends the triangle, halved along its longest edge until every piece is small.
void AddTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                 std::vector<SDL_Vertex>& out, int depth = 0) {
  const float ab = Edge(a, b), bc = Edge(b, c), ca = Edge(c, a);
  const float longest = std::max({ab, bc, ca});
  // An edge of 600 is halved to 300 and then to 150. The depth cap ends the recursion for enormous
  // coordinates and bounds one triangle to 65,536 pieces, which may then still be larger than the
  // limit.
  if (longest <= kMaxTriangleEdge || depth >= 16) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  // Both halves keep the corner order of the original triangle, and the midpoint is computed once
  // and shared, so no gap opens between them.
  if (longest == ab) {
    const SDL_Vertex m = Midpoint(a, b);
    AddTriangle(a, m, c, out, depth + 1);
    AddTriangle(m, b, c, out, depth + 1);
  } else if (longest == bc) {
    const SDL_Vertex m = Midpoint(b, c);
    AddTriangle(a, b, m, out, depth + 1);
    AddTriangle(a, m, c, out, depth + 1);
  } else {
    const SDL_Vertex m = Midpoint(c, a);
    AddTriangle(a, b, m, out, depth + 1);
    AddTriangle(m, b, c, out, depth + 1);
  }
}

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Cuts `dst` to the output of `width` x `height`; false when nothing is left.
bool ClipTo(int width, int height, SDL_FRect& dst) {
  const float x0 = std::max(dst.x, 0.0f), y0 = std::max(dst.y, 0.0f);
  const float x1 = std::min(dst.x + dst.w, static_cast<float>(width));
  const float y1 = std::min(dst.y + dst.h, static_cast<float>(height));
  if (!(x1 > x0) || !(y1 > y0)) return false;
  dst = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// A quad as the draw lists write it, two triangles (a, b, c) and (a, c, d),
// that is an upright rectangle on screen and in the texture, in one colour:
// its screen rectangle, its texel rectangle and whether the texture is
// mirrored. False for anything else (turned quads, loose triangles).
bool UprightQuad(const std::vector<SDL_Vertex>& v, const int* idx, const SDL_Texture* texture,
                 SDL_FRect& dst, SDL_Rect& src, int& flip) {
  // The second triangle must reuse the first one's corners a and c; then idx[5] is the fourth
  // corner, and a, b, c, d go round the quad.
  if (idx[3] != idx[0] || idx[4] != idx[2]) return false;
  const SDL_Vertex* q[4] = {
      &v[static_cast<std::size_t>(idx[0])], &v[static_cast<std::size_t>(idx[1])],
      &v[static_cast<std::size_t>(idx[2])], &v[static_cast<std::size_t>(idx[5])]};
  float minX = q[0]->position.x, maxX = minX, minY = q[0]->position.y, maxY = minY;
  for (const SDL_Vertex* p : q) {
    if (p->color.r != q[0]->color.r || p->color.g != q[0]->color.g || p->color.b != q[0]->color.b ||
        p->color.a != q[0]->color.a)
      return false;
    minX = std::min(minX, p->position.x), maxX = std::max(maxX, p->position.x);
    minY = std::min(minY, p->position.y), maxY = std::max(maxY, p->position.y);
  }
  // A box with practically no width or height cannot tell its left from its right or its top from
  // its bottom.
  if (maxX - minX < 1e-3f || maxY - minY < 1e-3f) return false;
  // Every corner on a corner of the box, u following x alone and v following y alone.
  float uAtMinX = 0, uAtMaxX = 0, vAtMinY = 0, vAtMaxY = 0;
  bool seen[4] = {};
  for (const SDL_Vertex* p : q) {
    const bool left = Near(p->position.x, minX), right = Near(p->position.x, maxX);
    const bool top = Near(p->position.y, minY), bottom = Near(p->position.y, maxY);
    // Equal flags mean that the corner lies on neither side of the box, or near both sides of a
    // very thin one.
    if (left == right || top == bottom) return false;
    // Slots 0 to 3 are top left, top right, bottom left and bottom right. All four must be filled,
    // or two vertices share a corner and the shape is not a rectangle.
    seen[(left ? 0 : 1) + (top ? 0 : 2)] = true;
    (left ? uAtMinX : uAtMaxX) = p->tex_coord.x;
    (top ? vAtMinY : vAtMaxY) = p->tex_coord.y;
  }
  if (!(seen[0] && seen[1] && seen[2] && seen[3])) return false;
  // The loop above kept the last coordinate written for each side. This pass checks that the other
  // corner on that side agrees, which fails for a texture turned by 90 degrees, where u changes
  // with y.
  for (const SDL_Vertex* p : q) {
    const float u = Near(p->position.x, minX) ? uAtMinX : uAtMaxX;
    const float w = Near(p->position.y, minY) ? vAtMinY : vAtMaxY;
    if (!Near(p->tex_coord.x, u) || !Near(p->tex_coord.y, w)) return false;
  }
  int tw = 1, th = 1;
  if (SDL_QueryTexture(const_cast<SDL_Texture*>(texture), nullptr, nullptr, &tw, &th) != 0)
    return false;
  const float u0 = std::min(uAtMinX, uAtMaxX), u1 = std::max(uAtMinX, uAtMaxX);
  const float v0 = std::min(vAtMinY, vAtMaxY), v1 = std::max(vAtMinY, vAtMaxY);
  // A source rectangle cannot express coordinates that run outside the texture, so such quads are
  // left to the triangle path.
  if (u0 < -1e-3f || v0 < -1e-3f || u1 > 1.001f || v1 > 1.001f) return false;
  // Both edges are rounded before subtracting, so neighbouring regions meet at the same texel: u
  // from 0.25 to 0.5 on 128 texels gives x = 32 and w = 32. The minimum of 1 keeps a texel to copy
  // when all corners share one coordinate.
  src.x = static_cast<int>(std::lround(u0 * tw));
  src.y = static_cast<int>(std::lround(v0 * th));
  src.w = std::max(1, static_cast<int>(std::lround(u1 * tw)) - src.x);
  src.h = std::max(1, static_cast<int>(std::lround(v1 * th)) - src.y);
  dst = {minX, minY, maxX - minX, maxY - minY};
  // The source rectangle has a positive size either way, so a coordinate that falls from left to
  // right or top to bottom survives only as a flip flag.
  flip =
      (uAtMinX > uAtMaxX ? SDL_FLIP_HORIZONTAL : 0) | (vAtMinY > vAtMaxY ? SDL_FLIP_VERTICAL : 0);
  return true;
}
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, AfterUpload afterUpload,
                                 ScaledCopies scaledCopies, SDL_Window* window)
    : renderer_(renderer),
      afterUpload_(afterUpload),
      scaledCopies_(scaledCopies),
      window_(window),
      white_(Texture::Solid(1, 1, 0xFFFFFFFFu, "white")) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
  for (auto& [key, s] : scaled_) SDL_DestroyTexture(s.texture);
  for (auto& [id, c] : cache_) SDL_DestroyTexture(c.texture);
}

std::size_t SdlRenderDevice::ScaledKeyHash::operator()(const ScaledKey& k) const {
  std::size_t h = std::hash<std::uint64_t>{}(k.texture);
  for (int v : {k.x, k.y, k.w, k.h, k.width, k.height, k.flip})
    h = h * 1000003u ^ std::hash<int>{}(v);
  return h;
}

SDL_Texture* SdlRenderDevice::ScaledCopy(std::uint64_t id, SDL_Texture* texture,
                                         const SDL_Rect& src, int width, int height, int flip) {
  const ScaledKey key{id, src.x, src.y, src.w, src.h, width, height, flip};
  if (auto it = scaled_.find(key); it != scaled_.end()) {
    it->second.lastDrawn = draws_;
    return it->second.texture;
  }
  SDL_Texture* copy =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!copy) return nullptr;
  // The picture's own pixels, alpha included, scaled as a copy would scale them.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const bool made = SDL_SetRenderTarget(renderer_, copy) == 0 &&
                    SDL_RenderCopy(renderer_, texture, &src, nullptr) == 0;
  SDL_SetRenderTarget(renderer_, target);
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  if (!made) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  // In the window's own channel order the blend onto it is about twice as
  // fast as from RGBA; converting the pixels changes none of them.
  if (SDL_Texture* fast = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, width, height)) {
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    if (SDL_SetRenderTarget(renderer_, fast) == 0 &&
        SDL_RenderCopy(renderer_, copy, nullptr, nullptr) == 0) {
      std::swap(copy, fast);
    }
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_DestroyTexture(fast);
  }
  // Mirrored whole and at its own size, where the renderer mirrors it exactly.
  if (flip != 0) {
    SDL_Texture* mirrored = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, width, height);
    const bool done = mirrored && (SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE), true) &&
                      SDL_SetRenderTarget(renderer_, mirrored) == 0 &&
                      SDL_RenderCopyEx(renderer_, copy, nullptr, nullptr, 0, nullptr,
                                       static_cast<SDL_RendererFlip>(flip)) == 0;
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    SDL_DestroyTexture(copy);
    if (!done) {
      if (mirrored) SDL_DestroyTexture(mirrored);
      return nullptr;
    }
    copy = mirrored;
  }
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  scaled_[key] = {copy, draws_};
  return copy;
}

void SdlRenderDevice::OutputSize(int& width, int& height) const {
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) width = height = 0;
}

void SdlRenderDevice::Clear(Color color) {
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                         ToByte(color.a));
  SDL_RenderClear(renderer_);
}

SDL_Texture* SdlRenderDevice::Upload(const std::shared_ptr<const Texture>& texture) {
  auto it = cache_.find(texture->Id());
  if (it != cache_.end()) return it->second.texture;
  // A target shows only what was drawn into it.
  if (texture->IsTarget()) return nullptr;
  // Pixels let go after an earlier upload are made again (the renderer lost its copy).
  if (!texture->RestorePixels()) return nullptr;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     texture->Width(), texture->Height());
  if (!t) return nullptr;
  if (SDL_UpdateTexture(t, nullptr, texture->Pixels().data(), texture->Width() * 4) != 0) {
    SDL_DestroyTexture(t);
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  const auto& pixels = texture->Pixels();
  bool opaque = true;
  for (std::size_t i = 3; i < pixels.size() && opaque; i += 4) opaque = pixels[i] == 255;
  cache_[texture->Id()] = {t, texture, false, opaque};
  ++uploaded_.count;
  uploaded_.bytes += static_cast<std::uint64_t>(texture->Width()) * texture->Height() * 4;
  // The renderer holds the picture now; a second copy would only cost memory.
  if (afterUpload_ == AfterUpload::Release) texture->ReleasePixels();
  return t;
}

void SdlRenderDevice::DropUnused() {
  // A scaled copy lives while it is drawn: one that grows in a tween is made
  // anew each frame, and the old sizes go at once.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.lastDrawn + 1 < draws_) {
      SDL_DestroyTexture(it->second.texture);
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->second.source.expired()) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderDevice::Draw(const DrawList& list) {
  ++draws_;
  const auto& vertices = list.Vertices();
  const auto& indices = list.Indices();
  std::vector<SDL_Vertex> converted(vertices.size());
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const DrawVertex& v = vertices[i];
    converted[i].position = {v.position.x, v.position.y};
    converted[i].tex_coord = {v.uv.x, v.uv.y};
    converted[i].color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b),
                          ToByte(v.color.a)};
  }
  indices_.assign(indices.begin(), indices.end());
  if (region_.empty()) {
    DrawWithin(list, converted, nullptr);
  } else {
    for (const SDL_Rect& rect : region_) {
      // As a whole frame starts: black, then the list.
      SDL_RenderSetClipRect(renderer_, &rect);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, &rect);
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      DrawWithin(list, converted, &rect);
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  DropUnused();
}

void SdlRenderDevice::DrawWithin(const DrawList& list, std::vector<SDL_Vertex>& converted,
                                 const SDL_Rect* region) {
  int outW = 0, outH = 0;
  OutputSize(outW, outH);
  const auto& commands = list.Commands();
  for (std::size_t index = 0; index < commands.size(); ++index) {
    const DrawCommand& cmd = commands[index];
    if (cmd.indexCount == 0) continue;
    SDL_Rect r{0, 0, outW, outH};
    if (cmd.clip) {
      r = {static_cast<int>(std::floor(cmd.clip->x)), static_cast<int>(std::floor(cmd.clip->y)),
           static_cast<int>(std::ceil(cmd.clip->width)),
           static_cast<int>(std::ceil(cmd.clip->height))};
      if (r.w <= 0 || r.h <= 0) continue;
    }
    if (region) {
      // Only what reaches into the region is drawn, and only inside it.
      const RectF b = list.Bounds(index);
      const SDL_Rect reach{static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width),
                           static_cast<int>(b.height)};
      SDL_Rect cut{};
      if (!SDL_IntersectRect(&r, region, &cut) || !SDL_IntersectRect(&cut, &reach, &cut)) continue;
      r = cut;
    }
    if (cmd.clip || region)
      SDL_RenderSetClipRect(renderer_, &r);
    else
      SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_Texture* tex = Upload(cmd.texture ? cmd.texture : white_);
    // A picture that cannot be uploaded (a lost target) is left out, not filled in.
    if (cmd.texture && !tex) continue;
    const int* first = indices_.data() + cmd.firstIndex;
    // Upright rectangles are copied, not filled as triangles: the software
    // renderer's triangle filler reads past the end of large textures (a
    // full-screen picture), which shows other pictures' pixels or crashes.
    bool copied = tex && cmd.indexCount % 6 == 0;
    std::vector<std::pair<SDL_FRect, std::pair<SDL_Rect, int>>> rects;
    for (std::uint32_t i = 0; copied && i < cmd.indexCount; i += 6) {
      SDL_FRect dst{};
      SDL_Rect src{};
      int flip = 0;
      copied = UprightQuad(converted, first + i, tex, dst, src, flip);
      if (copied) rects.push_back({dst, {src, flip}});
    }
    if (copied) {
      for (std::uint32_t i = 0; i < cmd.indexCount; i += 6) {
        const SDL_Color c = converted[static_cast<std::size_t>(first[i])].color;
        auto [dst, srcFlip] = rects[i / 6];
        // A plain colour is cut to the screen: the software renderer scales a
        // copy that reaches past the screen into a scratch picture of its
        // whole size first (a wipe of 2880x3600 took 41 MB). One colour
        // looks the same cut or whole.
        if (!cmd.texture && !ClipTo(outW, outH, dst)) continue;
        if (!cmd.texture && scaledCopies_ == ScaledCopies::Kept) {
          // A colour is filled, without scaling a texel (an opaque one as it is).
          const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y),
                            static_cast<int>(dst.w), static_cast<int>(dst.h)};
          SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
          if (c.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
          SDL_RenderFillRect(renderer_, &at);
          SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
          continue;
        }
        // Whole pixels as the renderer takes them (truncated).
        const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                          static_cast<int>(dst.h)};
        const SDL_Rect& src = srcFlip.first;
        // Inside a clip (a region drawn again, a scroll view) the renderer
        // shifts a copy it scales or mirrors as it draws: kept copies draw
        // both, and a part at its own size is cut as it is.
        if (scaledCopies_ == ScaledCopies::Kept && cmd.texture && srcFlip.second == 0 &&
            at.w == src.w && at.h == src.h) {
          SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
          SDL_SetTextureAlphaMod(tex, c.a);
          SDL_RenderCopy(renderer_, tex, &src, &at);
          continue;
        }
        if (scaledCopies_ == ScaledCopies::Kept && cmd.texture && at.w > 0 && at.h > 0) {
          if (SDL_Texture* copy =
                  ScaledCopy(cmd.texture->Id(), tex, src, at.w, at.h, srcFlip.second)) {
            SDL_SetTextureColorMod(copy, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(copy, c.a);
            // A full-alpha copy of an opaque picture covers what is below
            // as a blend would, at the speed of a plain copy.
            const auto known = cache_.find(cmd.texture->Id());
            const bool covers = c.a == 255 && known != cache_.end() && known->second.opaque;
            SDL_SetTextureBlendMode(copy, covers ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer_, copy, nullptr, &at);
            continue;
          }
        }
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr,
                          static_cast<SDL_RendererFlip>(srcFlip.second));
      }
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    } else {
      if (!cmd.texture) {
        SDL_RenderGeometry(renderer_, tex, converted.data(), static_cast<int>(converted.size()),
                           indices_.data() + cmd.firstIndex, static_cast<int>(cmd.indexCount));
        continue;
      }
      pieces_.clear();
      const std::size_t begin = cmd.firstIndex, end = begin + cmd.indexCount;
      for (std::size_t i = begin; i + 3 <= end && i + 3 <= indices_.size(); i += 3) {
        const auto at = [&](std::size_t k) -> const SDL_Vertex* {
          const int index = indices_[k];
          return index >= 0 && static_cast<std::size_t>(index) < converted.size()
                     ? &converted[index]
                     : nullptr;
        };
        const SDL_Vertex *a = at(i), *b = at(i + 1), *c = at(i + 2);
        if (a && b && c) AddTriangle(*a, *b, *c, pieces_);
      }
      if (!pieces_.empty())
        SDL_RenderGeometry(renderer_, tex, pieces_.data(), static_cast<int>(pieces_.size()),
                           nullptr, 0);
    }
  }
}

void SdlRenderDevice::DrawRegion(const DrawList& list, const std::vector<RectF>& region) {
  region_.clear();
  for (const RectF& r : region) {
    const SDL_Rect rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                        static_cast<int>(std::ceil(r.width)),
                        static_cast<int>(std::ceil(r.height))};
    if (rect.w > 0 && rect.h > 0) region_.push_back(rect);
  }
  if (!region_.empty()) Draw(list);
  region_.clear();
}

void SdlRenderDevice::PresentRegion(const std::vector<RectF>& region) {
  if (!window_) return Present();
  SDL_RenderFlush(renderer_);
  std::vector<SDL_Rect> rects;
  int w = 0, h = 0;
  OutputSize(w, h);
  const SDL_Rect all{0, 0, w, h};
  for (const RectF& r : region) {
    const SDL_Rect rect{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
                        static_cast<int>(std::ceil(r.width)),
                        static_cast<int>(std::ceil(r.height))};
    SDL_Rect cut{};
    if (SDL_IntersectRect(&rect, &all, &cut)) rects.push_back(cut);
  }
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

void SdlRenderDevice::Present() { SDL_RenderPresent(renderer_); }

bool SdlRenderDevice::DrawToTarget(const std::shared_ptr<const Texture>& target,
                                   const DrawList& list) {
  if (!target || !target->IsTarget() || !HasTargets()) return false;
  auto it = cache_.find(target->Id());
  if (it == cache_.end()) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                       target->Width(), target->Height());
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    it = cache_.emplace(target->Id(), Cached{t, target, true}).first;
  }
  if (SDL_SetRenderTarget(renderer_, it->second.texture) != 0) return false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Draw(list);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

bool SdlRenderDevice::HasTargets() const {
  return SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
}

void SdlRenderDevice::PicturesLost(Loss loss) {
  // Kept scaled copies are render targets: any loss takes them.
  for (auto& [key, copy] : scaled_) SDL_DestroyTexture(copy.texture);
  scaled_.clear();
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (loss == Loss::Everything || it->second.target) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

bool SdlRenderDevice::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  // Call this before Present, as SDL leaves the back buffer's contents undefined afterwards. The
  // rows are packed without padding, width * 4 bytes apart.
  OutputSize(width, height);
  if (width <= 0 || height <= 0) return false;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) ==
         0;
}

}  // namespace engine

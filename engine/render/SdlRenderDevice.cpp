#include "engine/render/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// SDL's software rasteriser samples a big picture wrongly (shifted, wrapped
// rows) across a big triangle, so headless frames draw pictures larger than
// this in pieces no wider or taller than it. Small textures (plain colours)
// are left whole: cutting those up trips other faults of the same code.
constexpr float kSoftwareMaxSpan = 256;

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
  auto mid = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
  return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
          {mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b),
           mid(a.color.a, b.color.a)},
          {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Appends the triangle, split at its edges' midpoints until every piece is small.
void AppendSplit(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c,
                 std::vector<SDL_Vertex>& out, int depth = 0) {
  const float w = std::max({a.position.x, b.position.x, c.position.x}) -
                  std::min({a.position.x, b.position.x, c.position.x});
  const float h = std::max({a.position.y, b.position.y, c.position.y}) -
                  std::min({a.position.y, b.position.y, c.position.y});
  if ((w <= kSoftwareMaxSpan && h <= kSoftwareMaxSpan) || depth >= 6) {
    out.insert(out.end(), {a, b, c});
    return;
  }
  const SDL_Vertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
  AppendSplit(a, ab, ca, out, depth + 1);
  AppendSplit(ab, b, bc, out, depth + 1);
  AppendSplit(ca, bc, c, out, depth + 1);
  AppendSplit(ab, bc, ca, out, depth + 1);
}
}  // namespace

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), white_(Texture::Solid(1, 1, 0xFFFFFFFFu, "white")) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderDevice::~SdlRenderDevice() {
  for (auto& [id, c] : cache_) SDL_DestroyTexture(c.texture);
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
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     texture->Width(), texture->Height());
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, texture->Pixels().data(), texture->Width() * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  cache_[texture->Id()] = {t, texture};
  return t;
}

void SdlRenderDevice::DropUnused() {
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
  for (const DrawCommand& cmd : list.Commands()) {
    if (cmd.indexCount == 0) continue;
    if (cmd.clip) {
      const SDL_Rect r{static_cast<int>(std::floor(cmd.clip->x)),
                       static_cast<int>(std::floor(cmd.clip->y)),
                       static_cast<int>(std::ceil(cmd.clip->width)),
                       static_cast<int>(std::ceil(cmd.clip->height))};
      if (r.w <= 0 || r.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &r);
    } else {
      SDL_RenderSetClipRect(renderer_, nullptr);
    }
    SDL_Texture* tex = Upload(cmd.texture ? cmd.texture : white_);
    const auto& picture = cmd.texture ? cmd.texture : white_;
    if (software_ &&
        (picture->Width() > kSoftwareMaxSpan || picture->Height() > kSoftwareMaxSpan)) {
      split_.clear();
      for (std::size_t i = cmd.firstIndex; i + 2 < std::size_t{cmd.firstIndex} + cmd.indexCount;
           i += 3)
        AppendSplit(converted[indices_[i]], converted[indices_[i + 1]], converted[indices_[i + 2]],
                    split_);
      SDL_RenderGeometry(renderer_, tex, split_.data(), static_cast<int>(split_.size()), nullptr,
                         0);
    } else {
      SDL_RenderGeometry(renderer_, tex, converted.data(), static_cast<int>(converted.size()),
                         indices_.data() + cmd.firstIndex, static_cast<int>(cmd.indexCount));
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  DropUnused();
}

void SdlRenderDevice::Present() { SDL_RenderPresent(renderer_); }

bool SdlRenderDevice::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) {
  OutputSize(width, height);
  if (width <= 0 || height <= 0) return false;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) ==
         0;
}

}  // namespace engine

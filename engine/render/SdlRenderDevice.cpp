#include "engine/render/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

bool AboveOrLeftOf(const SDL_FPoint& a, const SDL_FPoint& b) {
  return a.y < b.y || (a.y == b.y && a.x < b.x);
}
}  // namespace

// SDL's software renderer draws two triangles that make a rectangle as one
// copy, and reads far outside a large picture (stripes, or a crash) when the
// shared corner the pair starts from is not the top left one. Every quad
// (A B C, A C D) is turned, winding kept, to start at its top left corner.
void SdlRenderDevice::StartQuadsAtTheTopLeft(const std::vector<SDL_Vertex>& vertices) {
  for (std::size_t i = 0; i + 6 <= indices_.size(); i += 6) {
    int* t = &indices_[i];
    if (t[3] != t[0] || t[4] != t[2]) continue;
    const int corner[4] = {t[0], t[1], t[2], t[5]};
    bool valid = true;
    for (int c : corner) valid = valid && c >= 0 && static_cast<std::size_t>(c) < vertices.size();
    if (!valid) continue;
    int first = 0;
    for (int k = 1; k < 4; ++k)
      if (AboveOrLeftOf(vertices[static_cast<std::size_t>(corner[k])].position,
                        vertices[static_cast<std::size_t>(corner[first])].position))
        first = k;
    if (first == 0) continue;
    const int a = corner[first], b = corner[(first + 1) % 4], c = corner[(first + 2) % 4],
              d = corner[(first + 3) % 4];
    t[0] = a, t[1] = b, t[2] = c, t[3] = a, t[4] = c, t[5] = d;
  }
}

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer)
    : renderer_(renderer), white_(Texture::Solid(1, 1, 0xFFFFFFFFu, "white")) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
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
  StartQuadsAtTheTopLeft(converted);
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
    SDL_RenderGeometry(renderer_, tex, converted.data(), static_cast<int>(converted.size()),
                       indices_.data() + cmd.firstIndex, static_cast<int>(cmd.indexCount));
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

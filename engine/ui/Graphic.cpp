/*
 * Turns a mesh in an element's own space into coloured screen triangles. Emit sends each vertex
 * through ToScreen, first to canvas units and then through the letterbox, and hands the result to
 * the draw list.
 */
#include "engine/ui/Graphic.h"

#include "engine/object/RectTransform.h"

namespace engine {

void UiMesh::AddQuad(const UiVertex corners[4]) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (int i = 0; i < 4; ++i) vertices.push_back(corners[i]);
  // Indices count from the vertices already present, so a second quad gets 4, 5, 6 and 4, 6, 7.
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

Vector2 UiDrawContext::ToScreen(Vector2 local) const {
  const Vector3 c = toCanvas.TransformPoint({local.x, local.y, 0});
  return letterbox.CanvasToScreen({c.x, c.y});
}

RectTransform* Graphic::GetRectTransform() const { return Owner().GetRectTransform(); }

void Graphic::Emit(const UiMesh& mesh, const std::shared_ptr<const Texture>& texture,
                   const UiDrawContext& context) const {
  if (mesh.Empty()) return;
  Color c = color;
  // Works on a copy, so canvas fading never accumulates in the graphic's own colour.
  c.a *= context.alpha;
  std::vector<DrawVertex> vertices;
  vertices.reserve(mesh.vertices.size());
  for (const UiVertex& v : mesh.vertices)
    vertices.push_back({context.ToScreen(v.position), v.uv, c});
  context.out.AddTriangles(texture, vertices, mesh.indices);
}

}  // namespace engine

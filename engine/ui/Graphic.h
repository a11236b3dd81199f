// Graphic: what a UI object shows — the base of Image and Text. It has a
// colour with alpha (times the canvas groups above it) and decides whether
// the pointer can hit it. Drawn in canvas hierarchy order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Matrix4.h"
#include "engine/object/Component.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Tintable.h"

namespace engine {

class FontLibrary;
class RectTransform;

// Geometry in an element's own space (canvas units, y up).
struct UiVertex {
  Vector2 position;
  Vector2 uv;
};

struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;

  // Corners in order bottom left, top left, top right, bottom right.
  void AddQuad(const UiVertex corners[4]);
  bool Empty() const { return indices.empty(); }
};

struct UiDrawContext {
  const Letterbox& letterbox;
  Matrix4 toCanvas;  // the element's space to canvas units
  float alpha = 1;   // the canvas groups' alphas multiplied
  FontLibrary* fonts = nullptr;
  DrawList& out;

  Vector2 ToScreen(Vector2 local) const;
};

class Graphic : public Component, public Tintable {
 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }

  // Adds the graphic to the context's draw list.
  virtual void Draw(const UiDrawContext& context) const = 0;

  RectTransform* GetRectTransform() const;

  // Animation clips tint graphics through this.
  Color GetTint() const override { return color; }
  void SetTint(Color tint) override { color = tint; }

  Color color = Color::White();
  bool raycastTarget = true;

 protected:
  // `mesh` in screen pixels with this graphic's colour and the context's alpha.
  void Emit(const UiMesh& mesh, const std::shared_ptr<const Texture>& texture,
            const UiDrawContext& context) const;
};

}  // namespace engine

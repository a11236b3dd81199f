/*
 * Draws one canvas by a depth-first walk that carries two values down the tree: the matrix to
 * canvas units, multiplied by each child's local matrix, and the alpha, multiplied by each enabled
 * group. An object's own pictures are added before its children, so children cover their parent.
 */
#include "engine/ui/detail/CanvasDrawer.h"

#include <algorithm>
#include <vector>

#include "engine/object/RectTransform.h"
#include "engine/render/SpriteDrawer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSpace.h"

namespace engine {

namespace {

struct Walk {
  const Letterbox& letterbox;
  DrawList& out;
  FontLibrary* fonts;
  std::vector<const SceneObject*> viewports;

  // `toCanvas`: from the object's space to canvas units.
  void Visit(const SceneObject& object, const Matrix4& toCanvas, float alpha) {
    if (!object.ActiveSelf() || object.IsDestroyPending()) return;
    // Groups multiply: a group at 0.5 inside another at 0.5 draws its content at 0.25.
    for (const CanvasGroup* g : object.GetComponents<CanvasGroup>())
      if (g->IsActiveAndEnabled()) alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
    if (alpha <= 0) return;  // nothing below a fully transparent group shows
    for (const Graphic* g : object.GetComponents<Graphic>())
      if (g->IsActiveAndEnabled()) g->Draw({letterbox, toCanvas, alpha, fonts, out});
    for (const SpriteRenderer* r : object.GetComponents<SpriteRenderer>())
      SpriteDrawer::Draw(*r, toCanvas, alpha, letterbox, out);

    const RectTransform* rt = object.GetRectTransform();
    const bool clips =
        rt && std::find(viewports.begin(), viewports.end(), &object) != viewports.end();
    // Pushed after the object's own graphics, so a viewport's background is not cut by its own
    // clip. Each push needs the pop below, or later siblings would be clipped too.
    if (clips) out.PushClip(UiSpace::ScreenBounds(*rt, toCanvas, letterbox));
    for (const auto& child : object.Children())
      Visit(*child, toCanvas * child->GetTransform().LocalMatrix(), alpha);
    if (clips) out.PopClip();
  }
};

}  // namespace

void CanvasDrawer::Draw(const Canvas& canvas, const Letterbox& letterbox, FontLibrary* fonts,
                        DrawList& out) {
  Walk walk{letterbox, out, fonts, ScrollRect::ClippingViewports(canvas.Owner())};
  // The root's own placement is where the canvas is, not part of its picture.
  walk.Visit(canvas.Owner(), Matrix4::Identity(), 1);
}

}  // namespace engine

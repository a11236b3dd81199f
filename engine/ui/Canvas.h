// Canvas: the root of a tree of UI objects. Every canvas covers the whole
// 1920 x 1080 reference picture, letterboxed. Its sortingOrder places it
// among the other canvases and the world sprites (engine/ui/DrawOrder.h);
// canvases of equal order go in the order they joined the world. A canvas
// inside another canvas is part of the outer one's tree.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Matrix4.h"
#include "engine/object/Component.h"
#include "engine/object/EnumNames.h"
#include "engine/object/Handle.h"
#include "engine/render/Camera.h"

namespace engine {

class RectTransform;
class World;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

template <>
struct EnumNames<RenderMode> {
  static std::vector<std::pair<std::string_view, RenderMode>> Entries() {
    return {
        {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
    };
  }
};

class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("sortingOrder", &Canvas::sortingOrder);
  }

  // The live canvases that are no part of another canvas, in drawing order
  // (the last one is on top).
  static std::vector<Canvas*> InDrawOrder(const World& world);
  // The canvas whose tree holds `object` (the outermost live one); none when
  // the object is on no canvas.
  static Canvas* Of(const SceneObject& object);

  // Sets the root RectTransform to the reference size, pivot at the centre.
  // The UI objects below keep their anchored positions, so children placed
  // against the root before it had its size (as a scene file builds them)
  // end up where their anchors say.
  void ApplyReferenceSize();
  RectTransform* Root() const;
  // From world space to canvas units (the inverse of the root's placement).
  Matrix4 WorldToCanvas() const;
  std::uint64_t JoinOrder() const { return joinOrder_; }

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Handle<Camera> worldCamera;  // kept for ScreenSpaceCamera; both modes draw the same
  int sortingOrder = 0;

 protected:
  void OnCreate() override;

 private:
  std::uint64_t joinOrder_ = 0;
};

}  // namespace engine

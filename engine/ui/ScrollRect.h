// ScrollRect: a list that the pointer drags — `content` moves inside
// `viewport` (its own rectangle when unset), which clips what is drawn and
// hit. After a drag the content glides on and slows by decelerationRate per
// second; with Clamped movement it never leaves the viewport.
#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/EnumNames.h"
#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

enum class ScrollMovement { Clamped, Unrestricted };

template <>
struct EnumNames<ScrollMovement> {
  static std::vector<std::pair<std::string_view, ScrollMovement>> Entries() {
    return {
        {"Clamped", ScrollMovement::Clamped},
        {"Unrestricted", ScrollMovement::Unrestricted},
    };
  }
};

class ScrollRect : public Component,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
  ENGINE_COMPONENT(ScrollRect)

  template <class R>
  static void RegisterFields(R& r) {
    r.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
  }

  // The objects whose children are clipped: the viewports of the live
  // scroll rects under `root`.
  static std::vector<const SceneObject*> ClippingViewports(const SceneObject& root);

  RectTransform* Viewport() const;
  // The content's bounding box in the viewport's space.
  Rect ContentBounds() const;
  // 1 with the content's top at the viewport's top, 0 at its bottom.
  float VerticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float position);
  // Puts the content back inside the viewport (Clamped movement only).
  void ClampContent();
  void StopMovement() { velocity_ = {}; }
  // Viewport units per second.
  Vector2 Velocity() const { return velocity_; }
  bool IsDragging() const { return dragging_; }

  void OnBeginDrag(const PointerEventData& data) override;
  void OnDrag(const PointerEventData& data) override;
  void OnEndDrag(const PointerEventData& data) override;

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  ScrollMovement movementType = ScrollMovement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;  // speed kept after one second

 protected:
  void Update() override;

 private:
  // Moves the content by `delta` in the viewport's space.
  void MoveContent(Vector2 delta);
  // The correction that puts the content back inside the viewport.
  Vector2 ClampOffset() const;
  float DeltaTime() const;

  Vector2 velocity_{};
  Vector2 lastCorner_{};  // content top left in the viewport while dragging
  bool dragging_ = false;
};

}  // namespace engine

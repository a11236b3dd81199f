// DraggingCard: a picture card on the shelf of the drag-and-drop game. A drag
// that begins anywhere on it lifts it onto the drag canvas, where its centre
// follows the finger (or mouse); the game decides where it goes when it is
// let go. It shows its card's picture, also one that arrives late.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Vector3.h"
#include "engine/object/Handle.h"
#include "engine/object/RectTransform.h"
#include "engine/object/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PointerHandlers.h"
#include "game/CardHolder.h"

class DraggingCard : public CardHolder,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
  ENGINE_COMPONENT(DraggingCard)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    r.Field("innerCardImage", &DraggingCard::innerCardImage)
        .Field("isTheMovingCard", &DraggingCard::isTheMovingCard)
        .Field("myCanvas", &DraggingCard::myCanvas)
        .Field("shelf", &DraggingCard::shelf)
        .Field("foundCorrect", &DraggingCard::foundCorrect)
        .Field("initPos", &DraggingCard::initPos)
        .Field("isDragDisabled", &DraggingCard::isDragDisabled)
        .Operation("ForceEndDrag", &DraggingCard::ForceEndDrag);
  }

  DraggingCard() = default;
  DraggingCard(const DraggingCard&) = default;
  ~DraggingCard() override = default;

  engine::Handle<engine::Image> innerCardImage;
  bool isTheMovingCard = false;
  engine::Handle<engine::Canvas> myCanvas;    // where a dragged card moves
  engine::Handle<engine::SceneObject> shelf;  // the shelf place it returns to
  bool foundCorrect = false;
  engine::Vector3 initPos{};
  bool isDragDisabled = false;

  void OnBeginDrag(const engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnEndDrag(const engine::PointerEventData& data) override;
  // Back into its shelf place at once; hidden when it was the right card.
  void ForceEndDrag();
  void SetCard(std::shared_ptr<const engine::Sprite> spr);
  // Loads the book's picture `cardName`; a newer picture wins over a load under way.
  void LoadCard(const std::string& cardName);
  void ShowCardPicture(const std::shared_ptr<const engine::Sprite>& picture) override {
    SetCard(picture);
  }

 protected:
  void OnCreate() override;

 private:
  engine::CanvasGroup* Group() const;

  engine::Handle<engine::LayoutElement> le_;
  engine::Handle<engine::RectTransform> rt_;
  engine::Handle<engine::CanvasGroup> cg_;
  int shelfIndex_ = -1;  // its place among the shelf's children, kept over a drag
  std::uint64_t pictureRequest_ = 0;
};

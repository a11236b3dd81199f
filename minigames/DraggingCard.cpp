/*
 * Lets a shelf card follow the finger and show a picture, while the game that listens decides what
 * a drag means. OnBeginDrag announces the drag and lifts the card onto myCanvas, OnDrag keeps it
 * under the finger, and OnEndDrag merely reports. The card stays on the canvas until the game
 * calls ForceEndDrag. The two sides share isTheMovingCard, isDragDisabled and foundCorrect.
 */
#include "minigames/DraggingCard.h"

#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/NotificationNames.h"
#include "core/WindowManager.h"
#include "engine/app/Application.h"
#include "engine/base/Log.h"
#include "engine/ui/UiSpace.h"
#include "runtime/GameRuntime.h"

void DraggingCard::OnCreate() {
  if (auto* layout = Owner().GetComponent<engine::LayoutElement>())
    le_ = engine::Handle<engine::LayoutElement>(layout);
  if (auto* rect = Owner().GetRectTransform()) rt_ = engine::Handle<engine::RectTransform>(rect);
  initPos = Owner().GetTransform().Position();
  // The group on the picture's object, or the nearest above it up to the
  // card, so the whole card lets the pointer through while it moves.
  if (engine::Image* image = innerCardImage.Get()) {
    for (engine::SceneObject* at = &image->Owner(); at; at = at->Parent()) {
      if (auto* group = at->GetComponent<engine::CanvasGroup>()) {
        cg_ = engine::Handle<engine::CanvasGroup>(group);
        break;
      }
      if (at == &Owner()) break;
    }
  }
  // The card can still be dragged without a group, but its raycasts are then left as they are.
  if (!cg_.Get()) GetLog().Warning(Owner().Path() + ": no canvas group on the card's picture");
}

engine::CanvasGroup* DraggingCard::Group() const { return cg_.Get(); }

void DraggingCard::OnBeginDrag(const engine::PointerEventData& data) {
  const WindowManager* windows = WindowManager::Instance();
  if (!windows || !windows->gameInteractionEnabled || isDragDisabled || isTheMovingCard) return;
  // Taken anew for each drag, as the game flies a wrong card back to this position.
  initPos = Owner().GetTransform().Position();
  isTheMovingCard = true;
  foundCorrect = false;
  PostNotification(NotificationNames::kOnCardStartDrag);
  // The game may have stopped this drag while it heard of it (the game over).
  if (!isTheMovingCard) return;
  // Otherwise a layout group could move the card away from the finger.
  if (engine::LayoutElement* layout = le_.Get()) layout->ignoreLayout = true;
  if (engine::RectTransform* rect = rt_.Get()) {
    rect->anchorMin = {0.5f, 0.5f};
    rect->anchorMax = {0.5f, 0.5f};
  }
  // Read before the parent changes, because the index counts among the shelf's children and
  // ForceEndDrag restores it there.
  shelfIndex_ = Owner().SiblingIndex();
  if (engine::Canvas* canvas = myCanvas.Get()) Owner().SetParent(&canvas->Owner(), true);
  // The card lies under the finger, so it must let raycasts through for a drop target below to
  // receive the drop.
  if (engine::CanvasGroup* group = Group()) group->blocksRaycasts = false;
  // Puts the card under the finger at once instead of at the next pointer move.
  OnDrag(data);
}

void DraggingCard::OnDrag(const engine::PointerEventData& data) {
  if (isDragDisabled || !isTheMovingCard) return;
  engine::Canvas* canvas = myCanvas.Get();
  engine::Application* app = GameRuntime::Application();
  const engine::RectTransform* area = canvas ? canvas->Owner().GetRectTransform() : nullptr;
  if (!area || !app) return;
  // The finger's point in the drag canvas; the card's centre goes there.
  const engine::Vector2 local =
      engine::UiSpace::ScreenPointToLocal(*area, data.position, app->GetLetterbox());
  // The point is local to the canvas while SetPosition takes a world position, hence the
  // conversion.
  Owner().GetTransform().SetPosition(area->LocalToWorld().TransformPoint({local.x, local.y, 0}));
}

void DraggingCard::OnEndDrag(const engine::PointerEventData&) {
  if (isDragDisabled) return;
  PostNotification(NotificationNames::kOnCardStopDrag);
}

// Brings the card back under its shelf parent and makes it take raycasts again. The parent check
// keeps a repeated call from changing the sibling order.
void DraggingCard::ForceEndDrag() {
  isTheMovingCard = false;
  if (engine::LayoutElement* layout = le_.Get()) layout->ignoreLayout = false;
  if (engine::SceneObject* place = shelf.Get()) {
    if (Owner().Parent() != place) {
      Owner().SetParent(place, true);
      if (shelfIndex_ >= 0) Owner().SetSiblingIndex(shelfIndex_);
    }
  }
  if (engine::CanvasGroup* group = Group()) group->blocksRaycasts = true;
  // A rightly answered card disappears until the game gives it a new picture and shows it again.
  if (foundCorrect) Owner().SetActive(false);
}

void DraggingCard::SetCard(std::shared_ptr<const engine::Sprite> spr) {
  ++pictureRequest_;  // a load still under way is older than this picture
  engine::Image* image = innerCardImage.Get();
  if (!image) {
    GetLog().Error(Owner().Path() + ": no picture image on the card");
    return;
  }
  image->sprite = std::move(spr);
}

void DraggingCard::LoadCard(const std::string& cardName) {
  // Each picture takes a new number, and a load is shown only if its number is still the latest.
  // If load 4 is under way and SetCard raises the count to 5, the callback finds 4 and drops its
  // picture.
  const std::uint64_t request = ++pictureRequest_;
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    GetLog().Error("No asset manager to load the picture of " + cardName);
    return;
  }
  assets->LoadSpriteAsset(*this, cardName,
                          [this, request, cardName](std::shared_ptr<const engine::Sprite> spr) {
                            if (request != pictureRequest_) {
                              GetLog().Info(Owner().Name() + ": the picture " + cardName +
                                            " came after a newer one and is not shown");
                              return;
                            }
                            if (!spr) GetLog().Error("No picture for the card " + cardName);
                            // A failed load is passed on too, as a null sprite, so the picture of
                            // the previous card does not remain.
                            SetCard(std::move(spr));
                          });
}

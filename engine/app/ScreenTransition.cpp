/*
 * Moves each transition through two lists: Begin queues it in pending_ and blocks the pointer,
 * CoverPending sets the overlay and starts its routine from running_, and Run drops it when that
 * routine ends. Transitions running together share one overlay, so the last one covered sets the
 * picture.
 */
#include "engine/app/ScreenTransition.h"

#include <algorithm>

#include "engine/object/World.h"
#include "engine/ui/EventSystem.h"

namespace engine {

void ScreenTransition::Begin(std::unique_ptr<Transition> transition) {
  if (!transition) return;
  pending_.push_back(std::move(transition));
  BlockPointer(true);
}

void ScreenTransition::MakeTextureClear() { overlay_ = Texture::Solid(1, 1, 0x00000000u, "clear"); }

void ScreenTransition::CoverPending(
    const std::function<std::shared_ptr<const Texture>()>& screenshot) {
  if (pending_.empty()) return;
  // The queue is emptied first, so a transition handed over during this loop waits for the next
  // call.
  auto starting = std::move(pending_);
  pending_.clear();
  for (auto& t : starting) {
    auto picture = t->TextureForDisplay();
    overlay_ = picture ? picture : screenshot();
    if (!overlay_) overlay_ = Texture::Solid(1, 1, 0xFFFFFFFFu, "cover");
    overlayColor_ = Color::White();
    running_.push_back(t);
    StartRoutine(Run(t));
  }
}

Routine ScreenTransition::Run(std::shared_ptr<Transition> transition) {
  co_await transition->OnScreenObscured(*this);
  std::erase(running_, transition);
  if (running_.empty()) {
    overlay_.reset();
    cameraClear_ = CameraClearFlags::SolidColor;
  }
  // A transition still in pending_ keeps the pointer blocked, even though the overlay has already
  // gone.
  if (!IsRunning()) BlockPointer(false);
}

void ScreenTransition::OnDestroy() {
  // Both lists are emptied before OnAbandoned is called, so IsRunning is already false by then.
  auto unfinished = std::move(running_);
  unfinished.insert(unfinished.end(), pending_.begin(), pending_.end());
  running_.clear();
  pending_.clear();
  overlay_.reset();
  BlockPointer(false);
  for (const auto& t : unfinished) t->OnAbandoned();
  // The application hands out its facility from the services; a destroyed one must not be found.
  if (World* world = GetWorld())
    if (world->Services().Find<ScreenTransition>() == this)
      world->Services().Withdraw<ScreenTransition>();
}

void ScreenTransition::BlockPointer(bool blocked) {
  World* world = GetWorld();
  if (EventSystem* events = world ? world->Services().Find<EventSystem>() : nullptr)
    events->SetBlocked(blocked);
}

}  // namespace engine

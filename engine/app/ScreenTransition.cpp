#include "engine/app/ScreenTransition.h"

#include <algorithm>

namespace engine {

void ScreenTransition::Begin(std::unique_ptr<Transition> transition) {
  if (transition) pending_.push_back(std::move(transition));
}

void ScreenTransition::MakeTextureClear() { overlay_ = Texture::Solid(1, 1, 0x00000000u, "clear"); }

void ScreenTransition::CoverPending(
    const std::function<std::shared_ptr<const Texture>()>& screenshot) {
  if (pending_.empty()) return;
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
}

}  // namespace engine

/*
 * Swings the holder about its z axis with one tween from 0 to 1, starting from the saved rotation.
 */
#include "game/CardHolder.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenOptions.h"

void CardHolder::Wiggle() {
  if (wiggling_) return;
  engine::Transform& transform = Owner().GetTransform();
  restRotation_ = transform.LocalEulerAngles();
  wiggling_ = true;
  engine::TweenOptions options;
  options.time = kWiggleSeconds;
  options.ease = engine::Ease::Linear;
  options.onUpdate = [this](float t) {
    const float swing = std::sin(2 * std::numbers::pi_v<float> * kWiggleSwings * t);
    engine::Vector3 angles = restRotation_;
    // The factor 1 - t lets the swing die away: at t = 0.125 the sine is 1, so the holder stands 6
    // * 0.875 = 5.25 degrees off its rest.
    angles.z += kWiggleDegrees * swing * (1 - t);
    Owner().GetTransform().SetLocalEulerAngles(angles);
  };
  options.onComplete = [this] {
    Owner().GetTransform().SetLocalEulerAngles(restRotation_);
    wiggling_ = false;
  };
  ValueTo(Owner(), 0, 1, std::move(options));
}

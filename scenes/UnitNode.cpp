#include "scenes/UnitNode.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenOptions.h"

namespace {

// One breath of the open node, in seconds, and how far it swells.
constexpr float kPulsePeriod = 1.6f;
constexpr float kPulseDepth = 0.05f;
// The locked node's rock: this long, this many swings, at most this many
// degrees, dying away to rest.
constexpr float kWobbleSeconds = 0.45f;
constexpr float kWobbleSwings = 3;
constexpr float kWobbleDegrees = 9;

void Show(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

void UnitNode::InitUnit(const std::string& displayText, std::int32_t id, std::int32_t type,
                        UnitStates state, bool review) {
  unitId = id;
  unitType = type;
  currentState = state;
  isReview = review;
  if (engine::Text* label = unitText.Get()) label->text = displayText;
  // Runs after the fields are set because it reads unitType and currentState; it is virtual, so a
  // derived node's version runs here.
  UpdateState();
  if (!isReview) UpdateHandle();
}

void UnitNode::UpdateState() {
  // A colour the scene did not give leaves the gear as it is, with a warning:
  // a short table must not be read past its end.
  auto colour = [this](std::size_t index) {
    if (index >= stateColors.size()) {
      GetLog().Warning("UnitNode " + Owner().Name() + ": no state colour " + std::to_string(index) +
                       " (the scene gives " + std::to_string(stateColors.size()) + ")");
      return;
    }
    if (engine::Image* disc = unitStateImg.Get()) disc->color = stateColors[index];
  };
  switch (currentState) {
    case UnitStates::locked: colour(0); break;
    case UnitStates::unlocked:
      // Open colours start at index 2, so type 1 takes 2 and type 4 takes 5; the guard keeps type
      // 0 from landing on the completed colour and type -1 on the locked one.
      if (unitType >= 1)
        colour(static_cast<std::size_t>(unitType) + 1);
      else
        colour(stateColors.size());  // warns: no colour for that type
      if (engine::Text* label = unitText.Get()) label->color = engine::Color::Black();
      FillPipe();
      break;
    case UnitStates::completed:
      colour(1);
      if (engine::Text* label = unitText.Get()) label->color = engine::Color::Black();
      FillPipe();
      break;
  }
  ShowStateMarks();
}

void UnitNode::UpdateHandle() {
  engine::Image* handle = handleImg.Get();
  if (!handle) return;
  const std::size_t index = currentState == UnitStates::completed ? 1 : 0;
  if (index < handles.size()) handle->sprite = handles[index];
}

void UnitNode::FillPipe() {
  if (engine::Image* pipe = prevPipeImg.Get()) pipe->sprite = filledPipe;
}

void UnitNode::ShowStateMarks() {
  Show(lockMark, currentState == UnitStates::locked);
  Show(doneMark, currentState == UnitStates::completed);
  Show(openMark, currentState == UnitStates::unlocked);
  pulseTime_ = 0;
  // Update leaves nodes that are not open alone, so the size left by an ended pulse is undone
  // here.
  Owner().GetTransform().SetLocalScale({1, 1, 1});
}

void UnitNode::Update() {
  const bool pulsing = currentState == UnitStates::unlocked && openScale > 1;
  // The open node's breathing is an idle loop the window may slow down.
  SetUpdateMotion(pulsing ? engine::Motion::Looping : engine::Motion::Still);
  if (!pulsing) return;
  pulseTime_ = std::fmod(pulseTime_ + DeltaTime(), kPulsePeriod);
  const float breath =
      1 + kPulseDepth * std::sin(2 * std::numbers::pi_v<float> * pulseTime_ / kPulsePeriod);
  const float s = openScale * breath;
  Owner().GetTransform().SetLocalScale({s, s, 1});
}

void UnitNode::Wobble() {
  if (wobbling_) return;
  engine::Transform& transform = Owner().GetTransform();
  restRotation_ = transform.LocalEulerAngles();
  wobbling_ = true;
  engine::TweenOptions options;
  options.time = kWobbleSeconds;
  options.ease = engine::Ease::Linear;
  options.onUpdate = [this](float t) {
    const float swing = std::sin(2 * std::numbers::pi_v<float> * kWobbleSwings * t);
    engine::Vector3 angles = restRotation_;
    angles.z += kWobbleDegrees * swing * (1 - t);
    Owner().GetTransform().SetLocalEulerAngles(angles);
  };
  options.onComplete = [this] {
    Owner().GetTransform().SetLocalEulerAngles(restRotation_);
    wobbling_ = false;
  };
  ValueTo(Owner(), 0, 1, std::move(options));
}

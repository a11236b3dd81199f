/*
 * Moves an arm through a looping list of moves, one at a time. Begin starts a move as a tween or a
 * delayed call, and its completion calls Next, which begins the following one and wraps at the
 * end. Positions go through SetPlace, so a carried object moves with the arm. Stop raises
 * generation_, and callbacks holding an older number then do nothing; Play calls Stop first, so it
 * can replace a running round.
 */
#include "game/TutorialHand.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/tween/TweenEngine.h"
#include "engine/tween/TweenOptions.h"

namespace {

constexpr const char* kMoveTween = "tutorialHandMove";
constexpr const char* kRingTween = "tutorialHandRing";
constexpr const char* kPauseCall = "TutorialHandPause";

}  // namespace

std::function<engine::Vector3()> TutorialHand::At(const engine::SceneObject& object) {
  // The handle lets the returned function notice that the object is gone. The const_cast only
  // satisfies the handle's type; the object is just read.
  engine::Handle<engine::SceneObject> handle(const_cast<engine::SceneObject*>(&object));
  return [handle] {
    const engine::SceneObject* o = handle.Get();
    return o ? o->GetTransform().Position() : engine::Vector3{};
  };
}

void TutorialHand::Play(std::vector<Move> round) {
  Stop();
  round_ = std::move(round);
  playing_ = true;
  rounds_ = 0;
  Owner().SetActive(true);
  // Stop has already released any carried object, so this jump does not drag it along. Later
  // rounds start from wherever the last move left the arm; a round that should begin at restAt
  // must go back there itself.
  SetPlace(restAt);
  Owner().GetTransform().SetLocalScale({1, 1, 1});
  Begin(0);
}

void TutorialHand::Stop() {
  ++generation_;
  playing_ = false;
  CancelInvoke(kPauseCall);
  Tweens().Stop(Owner(), kMoveTween);
  if (engine::Image* r = ring.Get()) {
    Tweens().Stop(r->Owner(), kRingTween);
    r->Owner().SetActive(false);
  }
  carried_ = {};
  round_.clear();
  Owner().SetActive(false);
}

void TutorialHand::Carry(engine::SceneObject* object) {
  carried_ = engine::Handle<engine::SceneObject>(object);
  // The offset is fixed at pick-up, so the object keeps its distance from the arm instead of
  // snapping onto it. Passing null leaves the old object where it is.
  if (object)
    carriedOffset_ = object->GetTransform().Position() - Owner().GetTransform().Position();
}

void TutorialHand::SetPlace(engine::Vector3 world) {
  Owner().GetTransform().SetPosition(world);
  if (engine::SceneObject* carried = carried_.Get())
    carried->GetTransform().SetPosition(world + carriedOffset_);
}

void TutorialHand::Next() {
  if (!playing_) return;
  Begin(at_ + 1);
}

void TutorialHand::Begin(std::size_t index) {
  if (!playing_ || round_.empty()) return;
  if (index >= round_.size()) {
    index = 0;
  }
  // Counts the first round too: with three moves, Next after move 2 asks for index 3, which wraps
  // to 0 and makes the count 2. An empty round returns above, leaving the arm waiting with a count
  // of 0.
  if (index == 0) ++rounds_;
  at_ = index;
  const unsigned generation = generation_;
  const Move& move = round_[index];
  const auto goOn = [this, generation] {
    if (generation == generation_) Next();
  };
  switch (move.kind) {
    case Move::Kind::Step:
      // The game's own step may stop the arm; a throw must not end the round.
      try {
        if (move.step) move.step();
      } catch (const std::exception& e) {
        GetLog().Warning(std::string("A tutorial step failed: ") + e.what());
      }
      // The step may have called Stop or Play, and then this chain must end here. Calling Next
      // directly would make a round of nothing but steps recurse without end.
      if (generation == generation_) Invoke(kPauseCall, 0, goOn);
      return;
    case Move::Kind::Pause: Invoke(kPauseCall, move.seconds, goOn); return;
    case Move::Kind::GoTo: {
      from_ = Owner().GetTransform().Position();
      engine::TweenOptions options;
      options.time = move.seconds;
      options.ease = engine::Ease::InOutCubic;
      options.name = kMoveTween;
      options.onUpdate = [this, to = move.to](float t) {
        // The path is blended from the fixed start to the target's current place. From x 0, with a
        // target that has moved from 100 to 200 by t 0.5, the arm is at 100. Without a target it
        // stays put.
        const engine::Vector3 target = to ? to() : from_;
        SetPlace(from_ + (target - from_) * t);
      };
      options.onComplete = [this, to = move.to, goOn] {
        if (to) SetPlace(to());
        goOn();
      };
      ValueTo(Owner(), 0, 1, std::move(options));
      return;
    }
    case Move::Kind::Touch:
    case Move::Kind::Lift: {
      const bool touch = move.kind == Move::Kind::Touch;
      engine::TweenOptions options;
      options.time = move.seconds;
      options.ease = engine::Ease::OutCubic;
      options.name = kMoveTween;
      options.onUpdate = [this, touch](float t) {
        // Both directions pass 0.925 at t 0.5. Lift assumes a Touch came before it: it starts at
        // 0.85 whatever the current scale is.
        const float s = touch ? 1 + (kTouchScale - 1) * t : kTouchScale + (1 - kTouchScale) * t;
        Owner().GetTransform().SetLocalScale({s, s, 1});
      };
      options.onComplete = [this, touch, step = move.step, generation, goOn] {
        if (touch) {
          ShowRing();
          if (step) step();
        }
        if (generation == generation_) goOn();
      };
      ValueTo(Owner(), 0, 1, std::move(options));
      return;
    }
  }
}

// The ring takes the arm's position once and stays there, growing from 0.4 to 1.2 while it fades
// out. Its tween has its own name and object, so the next move starts without waiting for it.
void TutorialHand::ShowRing() {
  engine::Image* r = ring.Get();
  if (!r) return;
  engine::SceneObject& object = r->Owner();
  object.GetTransform().SetPosition(Owner().GetTransform().Position());
  object.SetActive(true);
  engine::TweenOptions options;
  options.time = kRingSeconds;
  options.ease = engine::Ease::OutCubic;
  options.name = kRingTween;
  options.onUpdate = [r](float t) {
    const float s = 0.4f + 0.8f * t;
    r->Owner().GetTransform().SetLocalScale({s, s, 1});
    r->color.a = 1 - t;
  };
  options.onComplete = [r] { r->Owner().SetActive(false); };
  ValueTo(object, 0, 1, std::move(options));
}

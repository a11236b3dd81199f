/*
 * Starts the scale's add animations through animator triggers and switches the card and frame
 * renderers of its places on and off. A request goes in through playAnimation, which records the
 * name; DispatchAnimEnd later posts that name and forgets it, so one request is reported once.
 * Place numbers count from 1 and are turned into renderers by Card and Frame, on which the
 * showing, hiding and measuring code rests. The player's sound switch is copied to the animator on
 * every update and again before each request.
 */
#include "minigames/WeightAnimation.h"

#include <algorithm>
#include <utility>

#include "core/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "progress/UserDataManager.h"

namespace {

constexpr const char* kSoundSwitch = "isSoundEnabled";

// Without a manager or a current user the sound counts as on.
bool SoundEnabled() {
  const UserDataManager* users = UserDataManager::Instance();
  return !users || !users->currentUser || users->currentUser->isSoundEnabled;
}

void SetShown(engine::SpriteRenderer* renderer, bool shown) {
  if (renderer) renderer->Owner().SetActive(shown);
}

void SetUniformScale(engine::SpriteRenderer& renderer, float scale) {
  renderer.Owner().GetTransform().SetLocalScale({scale, scale, 1});
}

}  // namespace

void WeightAnimation::OnCreate() {
  // An animator already assigned to the field wins; the one on this object is only the fallback.
  if (!clip.Get()) {
    if (auto* animator = Owner().GetComponent<engine::Animator>())
      clip = engine::Handle<engine::Animator>(animator);
  }
}

void WeightAnimation::Update() { ApplySoundSwitch(); }

void WeightAnimation::ApplySoundSwitch() {
  const bool on = SoundEnabled();
  engine::Animator* animator = clip.Get();
  // Leaving here keeps soundApplied_ and soundWasOn_ as they were, so the first pass with an
  // animator still counts as the first.
  if (!animator) return;
  animator->SetBool(kSoundSwitch, on);
  AudioManager::ScaleToEffectsVolume(animator->Owner().GetComponent<engine::AudioSource>(),
                                     cueVolume_);
  // Only a change from on to off stops the source. soundWasOn_ starts as true, so without
  // soundApplied_ a game started with the sound off would look like such a change.
  if (soundApplied_ && soundWasOn_ && !on) {
    if (auto* source = animator->Owner().GetComponent<engine::AudioSource>()) source->Stop();
  }
  soundWasOn_ = on;
  soundApplied_ = true;
}

void WeightAnimation::ResetAllTriggers() {
  ApplySoundSwitch();
  engine::Animator* animator = clip.Get();
  if (!animator) return;
  // A trigger stays set until a transition uses it, so one left from an earlier request could
  // otherwise start its animation after the new one.
  for (const char* trigger : {"add1On", "add2On", "add3On", "add4On", "add5On"})
    animator->ResetTrigger(trigger);
}

void WeightAnimation::playAnimation(const std::string& anim) {
  ResetAllTriggers();
  idleing_ = anim == "idle";
  if (!idleing_) {
    for (int place = 1; place <= kPlaces; ++place) {
      // "add3" passes this test at place 3 only and sets "add3On"; "idle", "add6" or any other
      // name sets no trigger.
      if (anim != "add" + std::to_string(place)) continue;
      if (engine::Animator* animator = clip.Get())
        animator->SetTrigger("add" + std::to_string(place) + "On");
      else
        GetLog().Error(Owner().Name() + ": no animator for \"" + anim + "\"");
    }
  }
  // Recorded even when no trigger was set. A name still waiting from an earlier request is
  // overwritten and never reported.
  namedAnimPlaying = anim;
}

void WeightAnimation::DispatchAnimEnd() {
  GetLog().Info("Playing " + namedAnimPlaying);
  data_.clear();
  data_["anim"] = namedAnimPlaying;
  // Cleared before the post, so a listener that calls playAnimation from inside the notification
  // does not lose its new name. A second end without a new request posts an empty name.
  namedAnimPlaying.clear();
  PostNotification(animEndEventToDispatch, data_);
}

const WeightAnimation::Renderer* WeightAnimation::Card(int cardId) const {
  const std::array<const Renderer*, kPlaces> cards = {&card1Obj, &card2Obj, &card3Obj, &card4Obj,
                                                      &card5Obj};
  // Place 1 is index 0; 0, 6 or a negative number gives null instead of reading past the array.
  if (cardId < 1 || cardId > kPlaces) return nullptr;
  return cards[static_cast<std::size_t>(cardId - 1)];
}

const WeightAnimation::Renderer* WeightAnimation::Frame(int cardId) const {
  const std::array<const Renderer*, kPlaces> frames = {
      &card1FrameObj, &card2FrameObj, &card3FrameObj, &card4FrameObj, &card5FrameObj};
  if (cardId < 1 || cardId > kPlaces) return nullptr;
  return frames[static_cast<std::size_t>(cardId - 1)];
}

engine::SpriteRenderer* WeightAnimation::CardAt(int cardId) const {
  const Renderer* r = Card(cardId);
  return r ? r->Get() : nullptr;
}

engine::SpriteRenderer* WeightAnimation::FrameAt(int cardId) const {
  const Renderer* r = Frame(cardId);
  return r ? r->Get() : nullptr;
}

// Projects the corners of the pan and of each place's frame into `space` and returns the box
// around them. Hidden frames count too, since nothing here asks whether an object is active.
engine::Rect WeightAnimation::CoveredRect(const engine::Transform& space) const {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool any = false;
  const engine::Matrix4 toSpace = space.WorldToLocal();
  // A place's frame grows from nothing as its card goes on: its size at rest
  // is its place's, so the area does not shrink while a card lands.
  const auto cover = [&](const engine::SpriteRenderer* renderer, const engine::Transform& sized) {
    if (!renderer || !renderer->sprite) return;
    const engine::Vector2 size = renderer->sprite->Size();
    const engine::Vector2 pivot = renderer->sprite->Pivot();
    const engine::Vector3 scale = sized.LossyScale();
    const engine::Vector3 at = renderer->Owner().GetTransform().Position();
    // The pivot is a fraction of the size. A sprite 100 wide with pivot 0.5 and scale 2, standing
    // at x 10, has its edges at 10 - 100 = -90 and 10 + 100 = 110.
    for (const float fx : {-pivot.x, 1 - pivot.x})
      for (const float fy : {-pivot.y, 1 - pivot.y}) {
        const engine::Vector3 p = toSpace.TransformPoint(
            {at.x + fx * size.x * scale.x, at.y + fy * size.y * scale.y, at.z});
        // The first corner sets the bounds; starting from the zeros would pull the origin into the
        // area.
        left = any ? std::min(left, p.x) : p.x;
        right = any ? std::max(right, p.x) : p.x;
        bottom = any ? std::min(bottom, p.y) : p.y;
        top = any ? std::max(top, p.y) : p.y;
        any = true;
      }
  };
  if (const engine::SpriteRenderer* pan = tray.Get()) cover(pan, pan->Owner().GetTransform());
  for (int place = 1; place <= kPlaces; ++place) {
    const engine::SpriteRenderer* frame = FrameAt(place);
    // The position comes from the frame but the scale from its parent, which the add animation of
    // the frame leaves alone. A frame without a parent is left out.
    const engine::SceneObject* holder = frame ? frame->Owner().Parent() : nullptr;
    if (holder) cover(frame, holder->GetTransform());
  }
  return {left, bottom, right - left, top - bottom};
}

void WeightAnimation::SetCard(int cardId, SpritePtr spr) {
  if (engine::SpriteRenderer* card = CardAt(cardId)) card->sprite = std::move(spr);
}

void WeightAnimation::ResetCards() {
  for (int place = 1; place <= kPlaces; ++place) {
    SetShown(CardAt(place), false);
    SetShown(FrameAt(place), false);
  }
  animStage = 0;
}

void WeightAnimation::ShowCard(int cardId) {
  engine::SpriteRenderer* card = CardAt(cardId);
  if (!card) return;
  // Scaled down before it is shown, so the card never appears at full size first. The sprite is
  // not touched: a placeholder stays until SetCard replaces it.
  SetUniformScale(*card, 0.01f);
  SetShown(card, true);
  SetShown(FrameAt(cardId), true);
}

void WeightAnimation::ShowBrokenCard(int cardId) {
  engine::SpriteRenderer* card = CardAt(cardId);
  if (!card) return;
  // An earlier ShowCard may have left this card at 0.01.
  SetUniformScale(*card, 1);
  card->sprite = cardBrokenFrame;
  SetShown(card, true);
}

void WeightAnimation::HideBrokenCard(int cardId) {
  engine::SpriteRenderer* card = CardAt(cardId);
  // Compares the sprite pointers, so once SetCard has put a real picture here this call does
  // nothing.
  if (card && card->sprite == cardBrokenFrame) SetShown(card, false);
}

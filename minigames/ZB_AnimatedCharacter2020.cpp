/*
 * Turns short animation names into triggers on two animators, the body's and the card's, and
 * reports the end of each request by notification. playAnimation records the name to report and
 * the body state expected to play it; DispatchAnimEnd compares the state that ended with that
 * record before it posts the name. Pictures take a separate path: InitialiseCard starts a load,
 * and SetCardTexture shows the result, with a request counter that drops loads overtaken by a
 * newer picture. The sound switch is read afresh on every update.
 */
#include "minigames/ZB_AnimatedCharacter2020.h"

#include <algorithm>
#include <utility>

#include "assets/AssetLoadingManager.h"
#include "core/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/events/Notification.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"
#include "progress/UserDataManager.h"

namespace {

constexpr const char* kSoundSwitch = "isSoundEnabled";

void SetBoolOn(const engine::Handle<engine::Animator>& animator, bool value) {
  if (engine::Animator* a = animator.Get()) a->SetBool(kSoundSwitch, value);
}

engine::AudioSource* SourceOf(const engine::Handle<engine::Animator>& animator) {
  engine::Animator* a = animator.Get();
  return a ? a->Owner().GetComponent<engine::AudioSource>() : nullptr;
}

void StopSoundsOf(const engine::Handle<engine::Animator>& animator) {
  engine::Animator* a = animator.Get();
  if (!a) return;
  if (auto* source = a->Owner().GetComponent<engine::AudioSource>()) source->Stop();
}

}  // namespace

bool ZB_AnimatedCharacter2020::SoundEnabled() {
  const UserDataManager* users = UserDataManager::Instance();
  return !users || !users->currentUser || users->currentUser->isSoundEnabled;
}

// Brings both animators and their sound sources in line with the player's switch. Each source has
// its own volume variable, because the body's and the card's cues may be set to different volumes.
void ZB_AnimatedCharacter2020::ApplySoundSwitch() {
  const bool on = SoundEnabled();
  SetBoolOn(charAnimator, on);
  SetBoolOn(cardAnimator, on);
  AudioManager::ScaleToEffectsVolume(SourceOf(charAnimator), bodyCueVolume_);
  AudioManager::ScaleToEffectsVolume(SourceOf(cardAnimator), cardCueVolume_);
  // A cue already sounding stops with the switch, not at its own end.
  if (soundApplied_ && soundWasOn_ && !on) {
    StopSoundsOf(charAnimator);
    StopSoundsOf(cardAnimator);
  }
  soundWasOn_ = on;
  // The first pass has no earlier state to compare with, so a start with the sound off stops
  // nothing.
  soundApplied_ = true;
}

void ZB_AnimatedCharacter2020::Update() { ApplySoundSwitch(); }

// Applies the sound switch first, so the animator already holds the current value when the next
// trigger starts a movement.
void ZB_AnimatedCharacter2020::ResetAllCharTriggers() {
  ApplySoundSwitch();
  engine::Animator* body = charAnimator.Get();
  if (!body) return;
  for (const char* trigger : {"flipOn", "smileOn", "attractOn", "grimaceOn"})
    body->ResetTrigger(trigger);
}

void ZB_AnimatedCharacter2020::ResetAllCardTriggers() {
  engine::Animator* card = cardAnimator.Get();
  if (!card) return;
  for (const char* trigger : {"flipOn", "flipOff", "forceOn"}) card->ResetTrigger(trigger);
}

void ZB_AnimatedCharacter2020::playAnimation(const std::string& anim) {
  ResetAllCharTriggers();
  engine::Animator* body = charAnimator.Get();
  engine::Animator* card = cardAnimator.Get();
  // A missing animator is logged but does not end the request: the other one still gets its
  // trigger, and the name is still recorded.
  if (!body || !card)
    GetLog().Error(Owner().Name() + ": no " + (body ? "card" : "body") + " animator for \"" + anim +
                   "\"");
  const auto bodyTrigger = [body](const char* name) {
    if (body) body->SetTrigger(name);
  };
  const auto cardTrigger = [card](const char* name) {
    if (card) card->SetTrigger(name);
  };
  // The name to report is the one asked for, except for "whistleforceon", which reports "whistle".
  std::string record = anim;
  std::string movement;
  idleing_ = anim == "idle";
  if (anim == "flipon") {
    if (!picIsHidden) return;  // already up: nothing to turn, nothing to report
    picIsHidden = false;
    bodyTrigger("flipOn");
    cardTrigger("flipOn");
    movement = "turn";
  } else if (anim == "flipoff") {
    // The picture is already hidden. Returning here leaves the recorded name and movement alone,
    // so a request still playing reports its own end.
    if (picIsHidden) return;
    picIsHidden = true;
    // The body makes the same turning movement both ways.
    bodyTrigger("flipOn");
    cardTrigger("flipOff");
    movement = "turn";
  } else if (anim == "correct") {
    bodyTrigger("smileOn");
    movement = "smile";
  } else if (anim == "wrong") {
    bodyTrigger("grimaceOn");
    movement = "grimace";
  } else if (anim == "whistle") {
    bodyTrigger("attractOn");
    movement = "whistle";
  } else if (anim == "forceflipon") {
    // Only the card gets a trigger, so no movement is recorded and the next body state to end
    // reports this name.
    picIsHidden = false;
    cardTrigger("forceOn");
  } else if (anim == "whistleforceon") {
    bodyTrigger("attractOn");
    picIsHidden = false;
    cardTrigger("forceOn");
    record = "whistle";
    movement = "whistle";
  }
  // Name and movement are replaced together, as DispatchAnimEnd reads them as a pair. "idle" and
  // unknown names are recorded with an empty movement.
  namedAnimPlaying = std::move(record);
  movement_ = std::move(movement);
}

// Casting a null sender gives null both times, so a notification without a sender yields no robot.
ZB_AnimatedCharacter2020* ZB_AnimatedCharacter2020::Of(const engine::Notification& note) {
  engine::Object* sender = note.sender.Get();
  if (auto* object = dynamic_cast<engine::SceneObject*>(sender))
    return object->GetComponent<ZB_AnimatedCharacter2020>();
  if (auto* component = dynamic_cast<engine::Component*>(sender))
    return component->Owner().GetComponent<ZB_AnimatedCharacter2020>();
  return nullptr;
}

void ZB_AnimatedCharacter2020::DispatchAnimEnd(std::string_view stateName) {
  // If "correct" is followed by "wrong" before the smile is over, movement_ is "grimace". The end
  // of "smile" then posts "" and keeps the record; the end of "grimace" posts "wrong".
  if (!movement_.empty() && stateName != movement_ && !namedAnimPlaying.empty()) {
    engine::NotificationData data;
    data["anim"] = "";
    PostNotification(animEndEventToDispatch, std::move(data));
    return;
  }
  DispatchAnimEnd();
}

void ZB_AnimatedCharacter2020::DispatchAnimEnd() {
  movement_.clear();
  engine::NotificationData data;
  data["anim"] = namedAnimPlaying;
  // Forgotten before the post, so a listener that asks for the next animation at once keeps its
  // new record.
  namedAnimPlaying.clear();
  PostNotification(animEndEventToDispatch, std::move(data));
}

void ZB_AnimatedCharacter2020::InitialiseCard(const std::string& cardName) {
  // The number is taken before the manager is looked up, so even a request that fails here makes
  // older loads stale.
  const std::uint64_t request = ++pictureRequest_;
  AssetLoadingManager* assets = AssetLoadingManager::Instance();
  if (!assets) {
    GetLog().Error("No asset manager to load the picture of " + cardName);
    return;
  }
  assets->LoadSpriteAsset(*this, cardName,
                          [this, request, cardName](std::shared_ptr<const engine::Sprite> spr) {
                            // With A asked for as request 1 and B as request 2, A is dropped
                            // whenever it arrives: the counter is 2, or 3 once B has been shown.
                            if (request != pictureRequest_) {
                              GetLog().Info(Owner().Name() + ": the picture " + cardName +
                                            " came after a newer one and is not shown");
                              return;
                            }
                            SetCardTexture(std::move(spr));
                          });
}

void ZB_AnimatedCharacter2020::SetCardTexture(std::shared_ptr<const engine::Sprite> spr) {
  ++pictureRequest_;  // a load still under way is older than this picture
  engine::SpriteRenderer* renderer = picObj.Get();
  if (!renderer) {
    GetLog().Error(Owner().Name() + ": no picture renderer on the card");
    return;
  }
  // Book pictures are drawn at one size, but a picture of another size fits the card too.
  float scale = 1;
  if (spr) {
    const engine::Vector2 size = spr->Size();
    const float longest = std::max(size.x, size.y);
    // A 500 by 400 picture with pictureSize 250 gets scale 0.5 and shows at 250 by 200. A sprite
    // without size keeps scale 1, which avoids a division by zero.
    if (longest > 0) scale = pictureSize / longest;
  }
  renderer->Owner().GetTransform().SetLocalScale({scale, scale, 1});
  renderer->sprite = std::move(spr);
}

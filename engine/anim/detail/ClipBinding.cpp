/*
 * Copies one animation clip's sampled values onto the scene objects its tracks name. Bind stores
 * one target per track in track order, so an index picks the same track in both lists. Apply then
 * walks the tracks, has Resolve confirm or look up each object again, samples the track and writes
 * the value its property calls for. Warn marks the target it reports on, so a track logs at most
 * one problem per Bind.
 */
#include "engine/anim/detail/ClipBinding.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/render/Tintable.h"

namespace engine {

namespace {
// Channels outside the mask keep their current value: (1, 2, 3) merged with {9, 8, 7, 0} under
// kChannel0 | kChannel2 gives (9, 2, 7).
Vector3 Merge(Vector3 current, const std::array<float, 4>& value, ChannelMask channels) {
  if (channels & kChannel0) current.x = value[0];
  if (channels & kChannel1) current.y = value[1];
  if (channels & kChannel2) current.z = value[2];
  return current;
}

Color Merge(Color current, const std::array<float, 4>& value, ChannelMask channels) {
  if (channels & kChannel0) current.r = value[0];
  if (channels & kChannel1) current.g = value[1];
  if (channels & kChannel2) current.b = value[2];
  if (channels & kChannel3) current.a = value[3];
  return current;
}
}  // namespace

void ClipBinding::Bind(std::shared_ptr<const AnimationClip> clip, SceneObject& root) {
  clip_ = std::move(clip);
  root_ = Handle<SceneObject>(root);
  targets_.clear();
  if (!clip_) return;
  // The list was emptied above, so every target starts with its warned flag off, even when the
  // same clip is bound again.
  targets_.resize(clip_->Tracks().size());
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const std::string& path = clip_->Tracks()[i].Path();
    targets_[i].object = path.empty() ? &root : root.Find(path);
  }
}

void ClipBinding::Clear() {
  clip_.reset();
  root_.Reset();
  targets_.clear();
}

void ClipBinding::Warn(Target& target, const AnimationTrack& track, const char* what, Log* log) {
  // Without a log the flag stays unset, so a later call that has one still reports. The flag
  // covers every cause: after a missing object, a missing component on the same track stays
  // silent.
  if (target.warned || !log) return;
  target.warned = true;
  const std::string where = root_ ? root_->Path() : std::string("?");
  log->Warning("Animation clip '" + clip_->Name() + "' on " + where + ", track '" + track.Path() +
               "' " + std::string(TrackPropertyName(track.Property())) + ": " + what);
}

SceneObject* ClipBinding::Resolve(std::size_t index, Log* log) {
  Target& target = targets_[index];
  // An object waiting to be destroyed counts as gone, so the path is searched again.
  if (SceneObject* o = target.object.Get(); o && !o->IsDestroyPending()) return o;
  SceneObject* root = root_.Get();
  if (!root) return nullptr;
  const AnimationTrack& track = clip_->Tracks()[index];
  SceneObject* found = track.Path().empty() ? root : root->Find(track.Path());
  if (found && found->IsDestroyPending()) found = nullptr;
  target.object = found;
  if (!found) Warn(target, track, "no such object", log);
  return found;
}

bool ClipBinding::Apply(float clipTime, Handle<Component> guard, Log* log) {
  // Held here so a callback that replaces the owner's clip cannot free it under us.
  const std::shared_ptr<const AnimationClip> clip = clip_;
  if (!clip) return true;
  const auto& tracks = clip->Tracks();
  // The target count is read again on each pass because a SetActive callback may clear this
  // binding; the count is then 0 and the loop ends.
  for (std::size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
    const AnimationTrack& track = tracks[i];
    SceneObject* object = Resolve(i, log);
    if (!object) continue;
    const TrackSample sample = track.Sample(clipTime);
    Transform& transform = object->GetTransform();
    switch (track.Property()) {
      case TrackProperty::LocalPosition:
        transform.SetLocalPosition(
            Merge(transform.LocalPosition(), sample.value, track.Channels()));
        break;
      case TrackProperty::LocalScale:
        transform.SetLocalScale(Merge(transform.LocalScale(), sample.value, track.Channels()));
        break;
      case TrackProperty::LocalRotation:
        transform.SetLocalEulerAngles(
            Merge(transform.LocalEulerAngles(), sample.value, track.Channels()));
        break;
      case TrackProperty::Color:
      case TrackProperty::Alpha: {
        auto* tintable = object->GetComponent<Tintable>();
        if (!tintable) {
          Warn(targets_[i], track, "no component there takes a tint", log);
          break;
        }
        Color tint = tintable->GetTint();
        // Alpha tracks carry their value in slot 0 and ignore the channel mask; Color tracks take
        // alpha from slot 3.
        if (track.Property() == TrackProperty::Alpha)
          tint.a = sample.value[0];
        else
          tint = Merge(tint, sample.value, track.Channels());
        tintable->SetTint(tint);
        break;
      }
      case TrackProperty::Sprite: {
        auto* holder = object->GetComponent<SpriteHolder>();
        if (!holder) {
          Warn(targets_[i], track, "no component there shows a sprite", log);
          break;
        }
        if (holder->GetHeldSprite() != sample.sprite) holder->SetHeldSprite(sample.sprite);
        break;
      }
      case TrackProperty::Active: {
        // The sampled number becomes a flag at one half: 0.5 activates, 0.49 deactivates.
        const bool active = sample.value[0] >= 0.5f;
        if (object->ActiveSelf() == active) break;
        object->SetActive(active);
        // This must come before any further use of members, since the callbacks may have destroyed
        // the owner and this binding with it.
        if (!guard) return false;
        break;
      }
    }
  }
  return true;
}

}  // namespace engine

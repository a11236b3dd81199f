/*
 * Looks up animation properties by name and channel mask, and samples a track's value at a given
 * time. The lookups hold no state, while a track owns a list of keys sorted by time. AddKey keeps
 * that order on each insertion, and the binary search in Sample depends on it. Sample finds the
 * two keys around the time, then holds the earlier one or blends their channels.
 */
#include "engine/anim/AnimationTrack.h"

#include <algorithm>
#include <utility>

#include "engine/render/Sprite.h"

namespace engine {

namespace {
struct PropertyName {
  TrackProperty property;
  std::string_view name;
};

constexpr std::array<PropertyName, 7> kPropertyNames{{
    {TrackProperty::LocalPosition, "localPosition"},
    {TrackProperty::LocalScale, "localScale"},
    {TrackProperty::LocalRotation, "localRotation"},
    {TrackProperty::Color, "color"},
    {TrackProperty::Alpha, "alpha"},
    {TrackProperty::Sprite, "sprite"},
    {TrackProperty::Active, "active"},
}};
}  // namespace

std::string_view TrackPropertyName(TrackProperty property) {
  for (const auto& p : kPropertyNames)
    if (p.property == property) return p.name;
  return {};
}

// Leaves out untouched when the name is unknown, so the caller must check the result.
bool ParseTrackProperty(std::string_view name, TrackProperty& out) {
  for (const auto& p : kPropertyNames) {
    if (p.name == name) {
      out = p.property;
      return true;
    }
  }
  return false;
}

ChannelMask AllChannels(TrackProperty property) {
  switch (property) {
    case TrackProperty::LocalPosition:
    case TrackProperty::LocalScale:
    case TrackProperty::LocalRotation: return kChannel0 | kChannel1 | kChannel2;
    case TrackProperty::Color: return kChannel0 | kChannel1 | kChannel2 | kChannel3;
    case TrackProperty::Alpha:
    case TrackProperty::Sprite:
    case TrackProperty::Active: return kChannel0;
  }
  return kChannel0;
}

// A mask of 0 selects all channels, and bits the property lacks are dropped: mask 9 on localScale
// becomes 9 & 7 = 1.
AnimationTrack::AnimationTrack(std::string path, TrackProperty property, ChannelMask channels,
                               Interpolation interpolation)
    : path_(std::move(path)),
      property_(property),
      channels_(static_cast<ChannelMask>((channels ? channels : AllChannels(property)) &
                                         AllChannels(property))),
      interpolation_(interpolation) {}

bool AnimationTrack::IsDiscrete() const {
  return property_ == TrackProperty::Sprite || property_ == TrackProperty::Active;
}

void AnimationTrack::AddKey(AnimationKey key) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                             [](float t, const AnimationKey& k) { return t < k.time; });
  keys_.insert(at, std::move(key));
}

TrackSample AnimationTrack::Sample(float time) const {
  if (keys_.empty()) return {};
  if (time <= keys_.front().time) return {keys_.front().value, keys_.front().sprite};
  if (time >= keys_.back().time) return {keys_.back().value, keys_.back().sprite};
  // The last key at or before `time`; the one after it is strictly later.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const AnimationKey& k) { return t < k.time; });
  // The returns above rule out begin and end for next, so both neighbours exist. With keys at 0,
  // 0.25, 0.25 and 0.5, time 0.25 takes the second key at 0.25 as a.
  const AnimationKey& b = *next;
  const AnimationKey& a = *(next - 1);
  if (IsDiscrete() || a.interpolation.value_or(interpolation_) == Interpolation::Stepped)
    return {a.value, a.sprite};
  // The divisor is above zero. Going from 1 at time 0 to 0 at time 0.25, time 0.1 gives u = 0.4
  // and the value 0.6.
  const float u = (time - a.time) / (b.time - a.time);
  TrackSample out;
  for (std::size_t i = 0; i < out.value.size(); ++i)
    out.value[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
  return out;
}

}  // namespace engine

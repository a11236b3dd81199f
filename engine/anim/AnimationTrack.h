// AnimationTrack: the keyframes of one property of one object in a clip,
// addressed by a path relative to the animated object ("" is the object
// itself). Sampling holds the first value before the first key and the last
// after the last; between keys it interpolates linearly or holds (stepped).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Sprite;

enum class TrackProperty { LocalPosition, LocalScale, LocalRotation, Color, Alpha, Sprite, Active };

enum class Interpolation { Linear, Stepped };

// The name data files use ("localPosition", ...); none for an unknown name.
std::string_view TrackPropertyName(TrackProperty property);
bool ParseTrackProperty(std::string_view name, TrackProperty& out);

// Which channels a track writes: x y z for transforms, r g b a for colour.
// Alpha, sprite and active tracks have one value, kept in channel 0.
using ChannelMask = std::uint8_t;
inline constexpr ChannelMask kChannel0 = 1;
inline constexpr ChannelMask kChannel1 = 2;
inline constexpr ChannelMask kChannel2 = 4;
inline constexpr ChannelMask kChannel3 = 8;
// Every channel the property has: xyz, rgba or the single value.
ChannelMask AllChannels(TrackProperty property);

struct AnimationKey {
  float time = 0;
  // One slot per channel of the property (x y z, r g b a); active uses 0 / 1.
  std::array<float, 4> value{};
  std::shared_ptr<const Sprite> sprite;  // sprite tracks only
  // How the way to the next key goes, when it differs from the track's.
  std::optional<Interpolation> interpolation;
};

// The value of a track at a time: the channels and, for sprite tracks, the sprite.
struct TrackSample {
  std::array<float, 4> value{};
  std::shared_ptr<const Sprite> sprite;
};

class AnimationTrack {
 public:
  AnimationTrack(std::string path, TrackProperty property, ChannelMask channels = 0,
                 Interpolation interpolation = Interpolation::Linear);

  const std::string& Path() const { return path_; }
  TrackProperty Property() const { return property_; }
  ChannelMask Channels() const { return channels_; }
  Interpolation GetInterpolation() const { return interpolation_; }
  // Sprite and active tracks are always stepped, whatever their keys say.
  bool IsDiscrete() const;
  const std::vector<AnimationKey>& Keys() const { return keys_; }
  float LastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  // Inserts in time order; a key at the time of another goes after it, so
  // two keys at one time make an instant jump.
  void AddKey(AnimationKey key);
  void AddKey(float time, std::array<float, 4> value) {
    AddKey({time, value, nullptr, std::nullopt});
  }

  // The track's value at `time`; a track without keys samples as zeros.
  TrackSample Sample(float time) const;

 private:
  std::string path_;
  TrackProperty property_;
  ChannelMask channels_;
  Interpolation interpolation_;
  std::vector<AnimationKey> keys_;
};

}  // namespace engine

// AnimationClip: keyframe tracks over a length of time, played once or in a
// loop by an animator state. Shared and immutable once built or loaded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationTrack.h"

namespace engine {

class AnimationClip {
 public:
  explicit AnimationClip(std::string name = {}) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  // Seconds: the length given, else the time of the latest key of any track.
  float Length() const;
  void SetLength(float seconds) { length_ = seconds; }
  bool IsLooping() const { return loop_; }
  void SetLooping(bool loop) { loop_ = loop; }

  const std::vector<AnimationTrack>& Tracks() const { return tracks_; }
  void AddTrack(AnimationTrack track) { tracks_.push_back(std::move(track)); }

  // Where in the clip a state `seconds` after its start is: wrapped for a
  // looping clip of some length, else the time itself (tracks clamp it).
  float LocalTime(float seconds) const;

 private:
  std::string name_;
  std::optional<float> length_;
  bool loop_ = false;
  std::vector<AnimationTrack> tracks_;
};

}  // namespace engine

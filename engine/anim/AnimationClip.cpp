/*
 * Works out a clip's length and folds elapsed seconds into it for loops.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationClip::Length() const {
  if (length_) return *length_;
  float last = 0;
  for (const auto& track : tracks_) last = std::max(last, track.LastKeyTime());
  return last;
}

float AnimationClip::LocalTime(float seconds) const {
  const float length = Length();
  if (!loop_ || !(length > 0)) return seconds;
  // fmod keeps the sign of seconds: with length 2, -0.5 stays -0.5 and becomes 1.5 below.
  const float wrapped = std::fmod(seconds, length);
  return wrapped < 0 ? wrapped + length : wrapped;
}

}  // namespace engine

// Motion: what a moving part (a tween, an animator) will do to the picture
// in the frames to come. The window's frame loop sleeps while every part is
// still, and slows down while only looping parts move and nobody touches.
#pragma once

namespace engine {

// In rising order of urgency: the loop takes the highest over all parts.
enum class Motion { Still, Looping, Moving };

}  // namespace engine

// The frame, in order. Every frame of every run — window, headless, test,
// benchmark — goes through these phases in this order:
//   Input        finished asset loads complete; events from the platform
//                (pointer, keys, window); UI layout; pointer events delivered
//   FixedSteps   0.02 s steps accumulated from frame time: Start, FixedUpdate
//   Update       Start of new components, then Update of every live one
//   TimedCalls   calls scheduled by name that are due, then routines
//   Tweens       tweens advance; their callbacks run here
//   Animators    animator states enter, update and exit
//   Destruction  what was destroyed during the frame goes now
//   Audio        the sound device catches up (headless: mixes this frame's time)
//   Render       the frame is drawn from what survived, laid out again first
//                only when something the layout reads changed since Input
// Input comes first so the frame reacts to it; timed calls and routines run
// after Update so they see its results; tweens after routines so a routine's
// tween starts moving in the next frame; destruction before render so
// nothing destroyed is drawn.
#pragma once

namespace engine {

enum class FramePhase {
  Input,
  FixedSteps,
  Update,
  TimedCalls,
  Tweens,
  Animators,
  Destruction,
  Audio,
  Render
};

inline constexpr int kFramePhaseCount = 9;

}  // namespace engine

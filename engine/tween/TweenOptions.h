// TweenOptions and the small value types a tween is started with: which axes
// to animate, how long, which curve, whether it loops, and its callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/object/Component.h"
#include "engine/object/EnumNames.h"
#include "engine/object/Handle.h"
#include "engine/tween/Ease.h"

namespace engine {

// PingPong runs to the end, back to the start, and so on until stopped.
enum class LoopType { None, PingPong };

template <>
struct EnumNames<LoopType> {
  static std::vector<std::pair<std::string_view, LoopType>> Entries() {
    return {
        {"None", LoopType::None},
        {"PingPong", LoopType::PingPong},
    };
  }
};

// Only the axes given are animated; the others keep whatever they hold.
// The empty initializers let callers name just the axes they want, {.x = 5},
// without a missing-initializer warning.
struct Axes {
  std::optional<float> x{};
  std::optional<float> y{};
  std::optional<float> z{};
};

struct TweenOptions {
  float time = 1.0f;   // seconds; zero or less finishes at the first step
  float delay = 0.0f;  // seconds before it starts
  Ease ease = Ease::OutExpo;
  LoopType loop = LoopType::None;
  bool local = false;  // MoveTo: local position (true) or world position (false)
  std::string name{};  // for Stop(target, name) and StopByName; empty matches nothing
  // Every frame the tween advances: the current value (ValueTo) or the eased
  // progress (the others).
  std::function<void(float)> onUpdate{};
  std::function<void()> onComplete{};  // once, at the end; never for ping-pong
};

// Zero is never handed out, so it can stand for "no tween".
using TweenId = std::uint64_t;

}  // namespace engine

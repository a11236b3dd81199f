// LayoutInputs: what a UiLayout pass reads — the hierarchy's version, the
// live flags and fields of every canvas, layout group, layout element and
// scroll view on an active object, and the placement of every transform
// whose rectangle the pass measures or moves — kept as words after a pass.
// When none of it changed, another pass would change nothing, so the frame
// loop skips it. Components are held by pointer only while the hierarchy
// version stays the same (a removed component changes it).
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Component;
class Transform;
class World;

class LayoutInputs {
 public:
  // Remembers what a pass reads now; call it right after the pass.
  void Capture(const World& world);
  // True when something a pass reads changed since Capture (or there was none).
  bool Changed(const World& world) const;
  // Forgets the capture, so the next Changed is true.
  void Clear();

 private:
  enum class Kind : std::uint8_t { Canvas, Group, Element, Scroll, Placement };
  struct Watched {
    const Component* component;
    Kind kind;
  };
  void Watch(const World& world);
  void WatchChain(const Transform* t);
  void Read(std::vector<std::uint32_t>& out) const;
  // The scroll views' content and viewport, whose chains are watched.
  std::vector<const void*> Targets() const;

  const World* world_ = nullptr;
  std::uint64_t version_ = 0;
  std::vector<Watched> watched_;
  std::vector<const void*> targets_;
  std::vector<std::uint32_t> words_;
  mutable std::vector<std::uint32_t> now_;  // reused by Changed
};

}  // namespace engine

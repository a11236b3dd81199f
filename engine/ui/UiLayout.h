// UiLayout: runs every layout of the world once — canvases take the
// reference size, groups that fit their content resize (children first),
// then groups place their children (parents first), then scroll views put
// their content back inside. The application calls it every frame before
// pointer hit tests, and before drawing when LayoutInputs says something it
// reads changed since; tests call it directly.
#pragma once

namespace engine {

class World;

class UiLayout {
 public:
  static void Update(World& world);
};

}  // namespace engine

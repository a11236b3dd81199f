// MapLayout: the level map's node layouts, one per book line, and which one a
// book's map shows. The boot and wwbundle's book check hold a course against
// the stops of its layout; the map scene (tools/content/maplayout.py) has
// exactly these, which the map's tests check.
#pragma once

#include <cstddef>
#include <string_view>

struct MapLayout {
  std::string_view holder;  // the layout's object in the map scene: "KX", "RV", "RVWelcome"
  std::size_t unitNodes = 0;
  std::size_t reviewNodes = 0;

  std::size_t Nodes() const { return unitNodes + reviewNodes; }

  // The first book line's ("kx" anywhere in the id, any case), the welcome
  // level "rv1"'s (exactly, any case), and the second line's for every other id.
  static const MapLayout& ForBook(std::string_view bookId);
  static const MapLayout kFirstLine;
  static const MapLayout kSecondLine;
  static const MapLayout kWelcome;
};

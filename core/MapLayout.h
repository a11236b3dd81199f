// MapLayout: the level map's node layouts, one per book line, and which one a
// book's map shows. The boot and wwbundle's book check hold a course against
// the stops of its layout; the map scene (tools/content/maplayout.py) has
// exactly these, which the map's tests check.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/DataParser.h"

struct MapLayout {
  std::string_view holder;  // the layout's object in the map scene: "KX", "RV", "RVWelcome"
  std::size_t unitNodes = 0;
  std::size_t reviewNodes = 0;

  std::size_t Nodes() const { return unitNodes + reviewNodes; }

  // The first book line's ("kx" anywhere in the id, any case), the welcome
  // level "rv1"'s (exactly, any case), and the second line's for every other id.
  static const MapLayout& ForBook(std::string_view bookId);
  // The one the book's settings name with "mapLayout" ("kx", "rv" or "rv1",
  // any case); without the key the book id's. A value that names none goes
  // by the id too, and `problem` says so.
  static const MapLayout& For(const DataParser::Settings& settings, std::string_view bookId,
                              std::string* problem = nullptr);
  // The layout a settings value names; none for a value that names none.
  static const MapLayout* Named(std::string_view name);
  // The values "mapLayout" takes, each with its pattern, for messages.
  static std::string Choices();

  static const MapLayout kFirstLine;
  static const MapLayout kSecondLine;
  static const MapLayout kWelcome;
};

// LevelMapLayout: which of the level map's three node layouts a book shows.
// A book names one with "mapLayout" in its settings; a book without the key
// goes by its id, as the books made before the key do: "kx" in it (any case)
// takes the first line's map, exactly "rv1" the welcome map, any other the
// second line's map.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/DataParser.h"

class LevelMapLayout {
 public:
  enum class Layout { kx, rv, rvWelcome };

  struct Named {
    std::string_view name;  // the settings' value
    Layout layout;
    std::string_view pattern;  // what a publisher needs to know of it
  };
  static const std::array<Named, 3>& Names();

  static std::optional<Layout> FromName(std::string_view name);  // in any case
  static Layout FromBookId(std::string_view bookId);
  // The settings' "mapLayout" when it names a layout, else the book id's.
  // A value that names none goes by the id too, and `problem` says so.
  static Layout For(const DataParser::Settings& settings, std::string_view bookId,
                    std::string* problem = nullptr);
  // "kx", "rv" and "rv1", each with its pattern, for messages.
  static std::string Choices();
};

/*
 * Turns a book's settings and id into one of three map layouts. For takes the settings' value
 * first and matches it through FromName against the table in Names; without a usable value the
 * choice falls to FromBookId. Both lookups lower-case their input, and Choices writes the same
 * table into the problem text.
 */
#include "core/LevelMapLayout.h"

#include <algorithm>
#include <cctype>

#include "core/GameManager.h"

const std::array<LevelMapLayout::Named, 3>& LevelMapLayout::Names() {
  static const std::array<Named, 3> names = {{
      {"kx", Layout::kx, "40 stops, a review after every three units"},
      {"rv", Layout::rv, "42 stops, a review after every five units"},
      {"rv1", Layout::rvWelcome, "40 stops, a review after every four units"},
  }};
  return names;
}

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::optional<LevelMapLayout::Layout> LevelMapLayout::FromName(std::string_view name) {
  const std::string lower = Lower(name);
  for (const Named& n : Names())
    if (n.name == lower) return n.layout;
  return std::nullopt;
}

LevelMapLayout::Layout LevelMapLayout::FromBookId(std::string_view bookId) {
  const std::string lower = Lower(bookId);
  // Tested before the exact match, and anywhere in the id: "MyKX2" gives kx, while "rv12" is not
  // "rv1" and gives rv.
  if (lower.find("kx") != std::string::npos) return Layout::kx;
  return lower == "rv1" ? Layout::rvWelcome : Layout::rv;
}

LevelMapLayout::Layout LevelMapLayout::For(const DataParser::Settings& settings,
                                           std::string_view bookId, std::string* problem) {
  const auto it = settings.find(GameManager::MAP_LAYOUT);
  if (it == settings.end()) return FromBookId(bookId);
  // A number has no text, so it becomes an empty name, matches nothing and is reported as a
  // problem.
  const std::string_view name = it->second.AsText().value_or("");
  if (const std::optional<Layout> named = FromName(name)) return *named;
  if (problem)
    *problem = "the settings' \"" + std::string(GameManager::MAP_LAYOUT) + "\" is \"" +
               std::string(name) + "\", which is none of " + Choices() +
               "; the book id chooses the map";
  return FromBookId(bookId);
}

std::string LevelMapLayout::Choices() {
  std::string text;
  for (const Named& n : Names()) {
    if (!text.empty()) text += ", ";
    text += "\"" + std::string(n.name) + "\" (" + std::string(n.pattern) + ")";
  }
  return text;
}

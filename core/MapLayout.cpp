/*
 * Holds the three map layouts as constants and picks one for a book. For asks Named for the layout
 * the settings name and falls back on ForBook, which reads the id. Callers get references or
 * pointers to the constants, so the result stays valid after the settings and the strings are
 * gone.
 */
#include "core/MapLayout.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/GameManager.h"
#include "engine/base/Text.h"

// Unit nodes, then review nodes: 30 + 10 makes 40 stops, one review for three units; 35 + 7 makes
// 42 and 32 + 8 makes 40. The patterns in kChoices state these numbers as text and must change
// with them.
const MapLayout MapLayout::kFirstLine{"KX", 30, 10};
const MapLayout MapLayout::kSecondLine{"RV", 35, 7};
const MapLayout MapLayout::kWelcome{"RVWelcome", 32, 8};

namespace {

// The settings' names of the layouts, after the book ids that chose them first.
struct Choice {
  std::string_view name;
  const MapLayout& layout;
  std::string_view pattern;
};
const Choice kChoices[] = {
    {"kx", MapLayout::kFirstLine, "40 stops, a review after every three units"},
    {"rv", MapLayout::kSecondLine, "42 stops, a review after every five units"},
    {"rv1", MapLayout::kWelcome, "40 stops, a review after every four units"},
};

}  // namespace

const MapLayout& MapLayout::ForBook(std::string_view bookId) {
  const std::string book = engine::ToLowerAscii(bookId);
  if (book.find("kx") != std::string::npos) return kFirstLine;
  if (book == "rv1") return kWelcome;
  return kSecondLine;
}

const MapLayout* MapLayout::Named(std::string_view name) {
  const std::string lower = engine::ToLowerAscii(name);
  for (const Choice& c : kChoices)
    if (c.name == lower) return &c.layout;
  return nullptr;
}

const MapLayout& MapLayout::For(const DataParser::Settings& settings, std::string_view bookId,
                                std::string* problem) {
  const auto it = settings.find(GameManager::MAP_LAYOUT);
  // No key is normal and leaves `problem` untouched; only a value that names no layout is
  // reported.
  if (it == settings.end()) return ForBook(bookId);
  const std::string_view name = it->second.AsText().value_or("");
  if (const MapLayout* named = Named(name)) return *named;
  if (problem)
    *problem = "the settings' \"" + std::string(GameManager::MAP_LAYOUT) + "\" is \"" +
               std::string(name) + "\", which is none of " + Choices() +
               "; the book id chooses the map";
  return ForBook(bookId);
}

std::string MapLayout::Choices() {
  std::string text;
  for (const Choice& c : kChoices) {
    if (!text.empty()) text += ", ";
    text += "\"" + std::string(c.name) + "\" (" + std::string(c.pattern) + ")";
  }
  return text;
}

#include "core/MapLayout.h"

#include <algorithm>
#include <cctype>
#include <string>

const MapLayout MapLayout::kFirstLine{"KX", 30, 10};
const MapLayout MapLayout::kSecondLine{"RV", 35, 7};
const MapLayout MapLayout::kWelcome{"RVWelcome", 32, 8};

const MapLayout& MapLayout::ForBook(std::string_view bookId) {
  std::string book(bookId);
  std::transform(book.begin(), book.end(), book.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (book.find("kx") != std::string::npos) return kFirstLine;
  if (book == "rv1") return kWelcome;
  return kSecondLine;
}

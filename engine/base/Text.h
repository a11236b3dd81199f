// Small text helpers the engine and the game share.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace engine {

// Lower case of ASCII letters only: book ids, layout names and file names
// compare the same in every locale.
inline std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return lower;
}

}  // namespace engine

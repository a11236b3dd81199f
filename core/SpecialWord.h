// SpecialWord: a per-book override of how a card key is spelt and spoken.
// `key` is matched exactly, `book` ignoring case.
#pragma once

#include <string>

struct SpecialWord {
  std::string key;
  std::string book;
  std::string spell;
  std::string sound;

  bool operator==(const SpecialWord&) const = default;
};

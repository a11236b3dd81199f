// TextAsset: a text file as loaded — the bytes exactly as stored and the
// text with a leading UTF-8 byte order mark removed. No encoding checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset : public Asset {
  struct Key {};  // construction goes through FromBytes, make_shared still works

 public:
  static std::shared_ptr<TextAsset> FromBytes(std::string name, std::string path,
                                              std::vector<std::uint8_t> bytes);

  TextAsset(Key, std::string name, std::string path, std::vector<std::uint8_t> bytes);

  const std::string& Text() const { return text_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::string text_;
};

}  // namespace engine

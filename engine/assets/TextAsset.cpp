#include "engine/assets/TextAsset.h"

#include <utility>

namespace engine {

namespace {

constexpr std::uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};

}  // namespace

std::shared_ptr<TextAsset> TextAsset::FromBytes(std::string name, std::string path,
                                                std::vector<std::uint8_t> bytes) {
  return std::make_shared<TextAsset>(Key{}, std::move(name), std::move(path), std::move(bytes));
}

TextAsset::TextAsset(Key, std::string name, std::string path, std::vector<std::uint8_t> bytes)
    : Asset(AssetKind::TextAsset, std::move(name), std::move(path)), bytes_(std::move(bytes)) {
  // Editors on some systems write a byte order mark; word lists compare text,
  // so it must not end up glued to the first word.
  std::size_t skip = 0;
  if (bytes_.size() >= 3 && bytes_[0] == kBom[0] && bytes_[1] == kBom[1] && bytes_[2] == kBom[2])
    skip = 3;
  text_.assign(reinterpret_cast<const char*>(bytes_.data()) + skip, bytes_.size() - skip);
}

}  // namespace engine

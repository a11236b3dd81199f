// AssetDecoder: turns the bytes of a bundle entry or a resource file into the
// asset of its kind. Runs on any thread; failures are logged naming the source.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Log;

class AudioClip;
class Sprite;

class AssetDecoder {
 public:
  // Deeper JSON nesting is refused before parsing: no scene needs it, and a
  // hostile file must not exhaust a worker's stack.
  static constexpr int kMaxJsonDepth = 256;

  // The asset, or none with an error in the log that starts with `where`
  // ("Bundle 'words.bundle', entry 'Art/cat.png'"). Other gives none.
  static std::shared_ptr<Asset> Decode(AssetKind kind, const std::string& name,
                                       const std::string& path, std::vector<std::uint8_t> bytes,
                                       int mixerRate, const std::string& where, Log& log);

  static std::shared_ptr<Sprite> DecodeSprite(const std::string& name,
                                              const std::vector<std::uint8_t>& bytes,
                                              const std::string& where, Log& log);
  static std::shared_ptr<const AudioClip> DecodeAudioClip(const std::string& name,
                                                          const std::vector<std::uint8_t>& bytes,
                                                          int mixerRate, const std::string& where,
                                                          Log& log);
};

}  // namespace engine

/*
 * Decode picks a decoder by asset kind and wraps the outcome in the asset type of that kind; a
 * failed decode comes back as null. The JSON kinds share one path, a nesting check followed by the
 * parser, while pictures and sounds go through DecodeSprite and DecodeAudioClip, which can also be
 * called on their own. Nothing is kept between calls, so what callers on different threads share
 * is the log they pass in.
 */
#include "engine/assets/AssetDecoder.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/assets/JsonAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/detail/AudioClipAsset.h"
#include "engine/assets/detail/SpriteAsset.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/base/Log.h"
#include "engine/render/ImageCodec.h"

namespace engine {

namespace {

// Sends the decoder's own messages on to the real log with the source in
// front, so one line names the bundle, the entry and the reason.
class PrefixSink : public LogSink {
 public:
  // Holds the target by reference, so the sink must not outlive that log.
  PrefixSink(Log& target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}
  // The entry's level is passed on unchanged; only the text gains the prefix.
  void Write(const LogEntry& entry) override {
    target_.Write(entry.level, prefix_ + entry.message);
  }

 private:
  Log& target_;
  std::string prefix_;
};

// Deepest nesting of arrays and objects, outside strings; stops counting once
// past `limit`.
int JsonDepth(const std::vector<std::uint8_t>& bytes, int limit) {
  // `depth` is the nesting at the current byte and `deepest` the highest reached: `[{"a":"[["}]`
  // gives 2, as the brackets inside the string are skipped. With a limit of 256, the 257th open
  // level stops the scan and 257 is returned, enough for the caller to refuse.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const std::uint8_t c : bytes) {
    if (inString) {
      // A backslash covers just the next byte, so an escaped quote does not end the string and
      // brackets after it stay uncounted.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"')
      inString = true;
    else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) break;
    } else if (c == ']' || c == '}')
      --depth;
  }
  return deepest;
}

std::shared_ptr<Asset> DecodeJson(AssetKind kind, const std::string& name, const std::string& path,
                                  const std::vector<std::uint8_t>& bytes, const std::string& where,
                                  Log& log) {
  if (JsonDepth(bytes, AssetDecoder::kMaxJsonDepth) > AssetDecoder::kMaxJsonDepth) {
    log.Error(where + ": JSON nested deeper than " + std::to_string(AssetDecoder::kMaxJsonDepth) +
              " levels");
    return nullptr;
  }
  try {
    // The last two arguments make the parser throw on bad input, which the catch below turns into
    // a logged null, and reject comments in the JSON.
    auto document = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, true, false);
    return std::make_shared<JsonAsset>(kind, name, path,
                                       std::make_shared<const nlohmann::json>(std::move(document)));
  } catch (const nlohmann::json::exception& e) {
    log.Error(where + ": not valid JSON: " + e.what());
    return nullptr;
  }
}

}  // namespace

std::shared_ptr<Asset> AssetDecoder::Decode(AssetKind kind, const std::string& name,
                                            const std::string& path,
                                            std::vector<std::uint8_t> bytes, int mixerRate,
                                            const std::string& where, Log& log) {
  switch (kind) {
    case AssetKind::TextAsset: return TextAsset::FromBytes(name, path, std::move(bytes));
    case AssetKind::Template:
    case AssetKind::Scene:
    case AssetKind::Controller:
    case AssetKind::Clip: return DecodeJson(kind, name, path, bytes, where, log);
    case AssetKind::Sprite: {
      auto sprite = DecodeSprite(name, bytes, where, log);
      // DecodeSprite has already logged the reason for a null, so it is passed on as it is, not
      // wrapped in an asset without a sprite.
      return sprite ? std::make_shared<SpriteAsset>(name, path, std::move(sprite)) : nullptr;
    }
    case AssetKind::AudioClip: {
      auto clip = DecodeAudioClip(name, bytes, mixerRate, where, log);
      return clip ? std::make_shared<AudioClipAsset>(name, path, std::move(clip)) : nullptr;
    }
    case AssetKind::Other: break;
  }
  log.Error(where + ": not an asset of a known kind");
  return nullptr;
}

std::shared_ptr<Sprite> AssetDecoder::DecodeSprite(const std::string& name,
                                                   const std::vector<std::uint8_t>& bytes,
                                                   const std::string& where, Log& log) {
  std::string error;
  auto texture = ImageCodec::Decode(bytes, name, error);
  if (!texture) {
    log.Error(where + ": " + error);
    return nullptr;
  }
  return Sprite::FromTexture(std::move(texture), name);
}

std::shared_ptr<const AudioClip> AssetDecoder::DecodeAudioClip(
    const std::string& name, const std::vector<std::uint8_t>& bytes, int mixerRate,
    const std::string& where, Log& log) {
  // AudioDecoder reports to a log, not through an error string, so it gets a local one whose sink
  // forwards to `log`.
  Log local;
  local.AddSink(std::make_shared<PrefixSink>(log, where + ": "));
  return AudioDecoder::Decode(bytes, name, mixerRate, local);
}

}  // namespace engine

// AnimationClipLoader: reads a clip file. Layout (format 2):
//   { "format": 2, "name": "CardFlip", "length": 0.5, "loop": false,
//     "tracks": [ { "path": "Body", "property": "localScale", "channels": "xy",
//                   "interpolation": "linear",
//                   "keys": [ {"t": 0, "value": [1, 1]},
//                             {"t": 0.25, "value": [0, 1], "interpolation": "stepped"} ] } ] }
// "length" defaults to the last key's time, "loop" to false, "path" to ""
// (the animated object), "interpolation" to linear (a key's own overrides the
// track's, for the way to the next key), "channels" to all of the property's.
// Properties and their values: localPosition, localScale, localRotation
// (Euler degrees): numbers for the channels of "xyz" named, in that order
// (one channel: a bare number too); color: likewise for "rgba"; alpha: a
// number; active: true or false; sprite: {"bundle": "...", "name": "..."},
// resolved through the loader's sprite lookup. Sprite and active tracks are
// stepped. Keys go in time order; two at one time make an instant jump.
// The property names are those of the field tables (Transform's
// localPosition, localScale and localRotation; a graphic's color and
// sprite) and of the scene file's "active". Format 1 files read the same.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/anim/AnimationClip.h"

namespace engine {

class JsonFieldReader;
class Sprite;

class AnimationClipLoader {
 public:
  static constexpr int kFormat = 2;
  static constexpr int kOldestFormat = 1;
  // None for an unknown sprite.
  using SpriteLookup = std::function<std::shared_ptr<const Sprite>(const std::string& bundle,
                                                                   const std::string& name)>;

  explicit AnimationClipLoader(SpriteLookup sprites = {}) : sprites_(std::move(sprites)) {}

  // The clip in `text`; none with the reason in `error`, which names
  // `fileName`, the track and key, and the field.
  std::shared_ptr<const AnimationClip> Load(std::string_view text, const std::string& fileName,
                                            std::string& error) const;
  // The same from a document already parsed (as bundles deliver them).
  std::shared_ptr<const AnimationClip> LoadDocument(const nlohmann::json& document,
                                                    const std::string& fileName,
                                                    std::string& error) const;
  std::shared_ptr<const AnimationClip> LoadFile(const std::filesystem::path& path,
                                                std::string& error) const;

 private:
  std::shared_ptr<const AnimationClip> Read(const nlohmann::json& root,
                                            const JsonFieldReader& file) const;
  AnimationTrack ReadTrack(const nlohmann::json& json, const JsonFieldReader& at) const;
  void ReadValue(const nlohmann::json& json, const AnimationTrack& track,
                 const std::string& channels, AnimationKey& key, const JsonFieldReader& at) const;

  SpriteLookup sprites_;
};

}  // namespace engine

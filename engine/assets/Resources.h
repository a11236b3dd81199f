// Resources: the built-in resources folder shipped beside the binary, read
// synchronously by path without extension ("Data/specialword" finds
// Data/specialword.txt). Paths with ".." or absolute paths are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Bundle.h"
#include "engine/assets/TextAsset.h"

namespace engine {

class AudioClip;
class Log;

class Resources {
 public:
  static constexpr std::string_view kTextExtensions[] = {".txt", ".plist", ".xml"};
  static constexpr std::string_view kAudioExtensions[] = {".wav", ".ogg"};
  static constexpr std::string_view kFontExtensions[] = {".ttf", ".otf"};
  static constexpr std::string_view kAnyExtensions[] = {".txt", ".plist", ".xml",  ".wav", ".ogg",
                                                        ".png", ".jpg",   ".json", ".ttf", ".otf"};

  Resources(std::filesystem::path folder, Log& log,
            std::uint64_t maxFileBytes = Bundle::kMaxEntryBytes);

  const std::filesystem::path& Folder() const { return folder_; }
  // Where the font library looks (resources/fonts).
  std::filesystem::path FontFolder() const { return folder_ / "fonts"; }

  // The text at `path` as given, else with .txt, .plist or .xml; none (and an
  // error in the log) when it is missing, refused or unreadable.
  std::shared_ptr<TextAsset> LoadText(std::string_view path) const;
  // The bytes at `path` as given, else with any known extension.
  std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view path) const;
  // A sound at `path` with .wav or .ogg, decoded at the mixer's rate.
  std::shared_ptr<const AudioClip> LoadAudioClip(std::string_view path, int mixerRate) const;
  // The font file `name` in the fonts folder (with .ttf or .otf); none when
  // there is none. Does not log: the font library reports missing fonts.
  std::optional<std::filesystem::path> FindFont(std::string_view name) const;

  // The existing file for `path` tried as given and then with each extension;
  // none when the path is refused or nothing is there. Does not log.
  std::optional<std::filesystem::path> Find(std::string_view path,
                                            std::span<const std::string_view> extensions) const;
  // False for paths that could leave the folder: absolute, empty, or with "..".
  static bool IsAllowed(std::string_view path);

 private:
  std::optional<std::vector<std::uint8_t>> Read(std::string_view path,
                                                std::span<const std::string_view> extensions,
                                                std::filesystem::path* found) const;

  std::filesystem::path folder_;
  Log& log_;
  std::uint64_t maxFileBytes_;
};

}  // namespace engine

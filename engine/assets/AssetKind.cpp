/*
 * Derives an entry's kind and its asset name from one lookup: FileName cuts off the folders, Match
 * finds the suffix in the table, and the two path functions take the kind or the length to strip
 * from that match. Because they share it, kind and name agree on where the extension begins.
 */
#include "engine/assets/AssetKind.h"

#include <array>
#include <cctype>
#include <utility>

namespace engine {

namespace {

// Longest suffixes first, so ".scene.json" wins over a plain ".json".
constexpr std::array<std::pair<std::string_view, AssetKind>, 12> kSuffixes{{
    {".controller.json", AssetKind::Controller},
    {".template.json", AssetKind::Template},
    {".clip.json", AssetKind::Clip},
    {".scene.json", AssetKind::Scene},
    {".plist", AssetKind::TextAsset},
    {".png", AssetKind::Sprite},
    {".jpg", AssetKind::Sprite},
    {".wav", AssetKind::AudioClip},
    {".ogg", AssetKind::AudioClip},
    {".txt", AssetKind::TextAsset},
    {".xml", AssetKind::TextAsset},
    {".jpeg", AssetKind::Sprite},
}};

// A path ending in a slash gives an empty view, which matches no suffix. The view points into the
// caller's text.
std::string_view FileName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only `text` is folded, so suffixes must be given in lower case. The cast keeps bytes above 127
// from reaching tolower as negative values, which is undefined.
bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != suffix[i]) return false;
  return true;
}

// The matching suffix; a bare ".png" (nothing before the dot) is not an asset.
const std::pair<std::string_view, AssetKind>* Match(std::string_view fileName) {
  for (const auto& entry : kSuffixes)
    if (fileName.size() > entry.first.size() && EndsWithNoCase(fileName, entry.first))
      return &entry;
  return nullptr;
}

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Sprite: return "Sprite";
    case AssetKind::AudioClip: return "AudioClip";
    case AssetKind::TextAsset: return "TextAsset";
    case AssetKind::Template: return "Template";
    case AssetKind::Scene: return "Scene";
    case AssetKind::Controller: return "Controller";
    case AssetKind::Clip: return "Clip";
    case AssetKind::Other: return "Other";
  }
  return "Other";
}

AssetKind AssetKindOfPath(std::string_view path) {
  const auto* match = Match(FileName(path));
  return match ? match->second : AssetKind::Other;
}

std::string AssetNameOfPath(std::string_view path) {
  const std::string_view file = FileName(path);
  const auto* match = Match(file);
  // For "Art/Cat.PNG" the file is "Cat.PNG", 7 characters, and the suffix takes 4, leaving "Cat";
  // ".png" alone finds no match and stays whole.
  return std::string(match ? file.substr(0, file.size() - match->first.size()) : file);
}

}  // namespace engine
